/*
 * Checks the key tables in KeyCodes.h against the lookup functions that read them, using fixed
 * examples. The areas covered are key codes and table slots in both directions, list codes, HID
 * usage references, modifier masks, virtual-key choices, event decoding and the key buttons with
 * their controls. Most tests walk a constant table directly and compare each row with a conversion
 * function, so a changed row shows up as a wrong count or a failed round trip. The tests share no
 * state and need no order.
 */
#include "core/keys/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace tessera {
namespace {

TEST(KeySlots, CodesAndSlotsConvertBothWays) {
    struct Case {
        KeyCode code;
        KeySlot slot;
    };
    // The pairs fit three runs. Codes 0x001 to 0x07F keep their value as slot. Codes 0x100 to
    // 0x17F land at 128 to 255: 0x11D is 285, less 256, plus 128, giving 157. Codes 0x200 to 0x211
    // land at 256 to 273.
    const Case cases[] = {
        {0x001, 1},   {0x07F, 127}, {0x100, 128}, {0x11D, 157},
        {0x17F, 255}, {0x200, 256}, {0x209, 265}, {0x211, 273},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slotOfCode(c.code), c.slot) << std::hex << c.code;
        EXPECT_EQ(codeOfSlot(c.slot), c.code) << c.slot;
    }
    // The skin key is KEY_ followed by the slot as three hex digits: 0x137 sits at slot 183, which
    // is 0xB7, hence KEY_0B7.
    EXPECT_EQ(skinKeyOfSlot(slotOfCode(0x11D)), "KEY_09D");
    EXPECT_EQ(skinKeyOfSlot(slotOfCode(0x01E)), "KEY_01E");
    EXPECT_EQ(skinKeyOfSlot(slotOfCode(0x137)), "KEY_0B7");
}

TEST(KeySlots, CodesOutsideTheTableHaveNoSlotAndAnEmptyRow) {
    // Each value lies in a gap between the three runs, at code 0, or past the last G key code, so
    // none has a slot.
    for (const int value : {0x000, 0x080, 0x0FF, 0x180, 0x1FF, 0x212, 0x300, 0xFFFF}) {
        const auto code = static_cast<KeyCode>(value);
        EXPECT_EQ(slotOfCode(code), kNoSlot) << std::hex << code;
        EXPECT_EQ(listCodeOfKey(code), kListCodeEmpty);
        EXPECT_EQ(usageOfKey(code), HidUsageRef{});
    }
    // G keys have slots but no row in the key information table.
    EXPECT_TRUE(keyInfoOf(0x200).nameKey.empty());
    // Slot 0 holds no key, 274 is one past the last G key slot, and negative or larger slots are
    // rejected the same way.
    for (const KeySlot slot : {-1, 0, 274, 1000}) EXPECT_EQ(codeOfSlot(slot), kNoKey) << slot;
}

TEST(KeyInfoTable, RowsAreConsistent) {
    std::set<std::string_view> names;
    int named = 0;
    for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
        const KeyInfo& row = KeyInfoTable[slot];
        if (row.vkNav != row.vk) {
            // Only the number-pad digits and the decimal point carry a navigation code.
            EXPECT_TRUE((slot >= 0x47 && slot <= 0x53 && slot != 0x4A && slot != 0x4E)) << slot;
        }
        if (!row.nameKey.empty()) {
            ++named;
            names.insert(row.nameKey);
        }
    }
    // A name counts once per row here, so the two Right Shift rows give 156 rows but one name
    // fewer in the set.
    EXPECT_EQ(named, 156);
    EXPECT_EQ(names.size(), 155u);  // Right Shift has two rows with one name
    EXPECT_EQ(KeyInfoTable[182].nameKey, KeyInfoTable[54].nameKey);
    EXPECT_EQ(KeyInfoTable[100].listCode, 0x802D);  // F13: listed, without a name
    EXPECT_TRUE(KeyInfoTable[100].nameKey.empty());
    // Slot 85 lies inside the first run yet holds a default row, so every field compares equal to
    // a default KeyInfo.
    EXPECT_EQ(KeyInfoTable[85], KeyInfo{});
}

TEST(KeyInfoTable, ListCodesOfferedInTheKeyChoiceListAreUnique) {
    std::set<std::uint16_t> seen;
    for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
        const std::uint16_t list = KeyInfoTable[slot].listCode;
        // List codes above 111 are not offered in the choice list. Slot 182 repeats the list code
        // 103 of slot 54. Both are skipped, so only an unintended duplicate fails.
        if (list > 111 || slot == 182) continue;
        EXPECT_TRUE(seen.insert(list).second) << "list code " << list << " slot " << slot;
    }
    // 0..105 for keys, 107..111 for mouse buttons and the wheel.
    EXPECT_EQ(seen.size(), 106u + 5u);
}

TEST(KeyCodes, ListCodeConversions) {
    EXPECT_EQ(keyOfListCode(103), 0x036);  // the first Right Shift row, not 0x136
    EXPECT_EQ(keyOfListCode(0), 0x01E);
    EXPECT_EQ(keyOfListCode(107), 0x171);
    // 106 is the one unused number between the key list codes and the mouse list codes, so it maps
    // to no key.
    EXPECT_EQ(keyOfListCode(106), kNoKey);
    EXPECT_EQ(keyOfListCode(kListCodeEmpty), kNoKey);
    EXPECT_EQ(listCodeOfKey(0x136), 103);
    // A list code above 111 still converts from its key: 0x054 has 0x8012.
    EXPECT_EQ(listCodeOfKey(0x054), 0x8012);
}

TEST(KeyCodes, UsageReferences) {
    struct Case {
        KeyCode key;
        HidUsageRef usage;
    };
    // Forward lookups give the class and usage a key sends. Code 0x054 has none and gets the
    // default reference.
    const Case toUsage[] = {
        {0x120, {kUsageKeyboard, 0xCD}}, {0x15E, {kUsageSystem, 0x81}},
        {0x171, {kUsageMouse, 0xF1}},    {0x162, {kUsageMouse, 0xF5}},
        {0x054, {kUsageNone, 0}},        {0x01E, {kUsageKeyboard, 0x04}},
    };
    for (const Case& c : toUsage) EXPECT_EQ(usageOfKey(c.key), c.usage) << std::hex << c.key;

    // Reverse lookups need not mirror forward ones. 0x120 sends keyboard usage 0xCD but is found
    // from consumer usage 0xE2. The mouse usage 0xF1 that 0x171 sends does not lead back to it. A
    // zero usage, an unknown usage or an unknown class (99) gives 0.
    const Case toKey[] = {
        {0x120, {kUsageConsumer, 0xE2}},  {0x000, {kUsageConsumer, 0x123}},
        {0x045, {kUsageKeyboard, 0x48}},  // Pause, the lower of two rows with 0x48
        {0x15E, {kUsageSystem, 0x81}},    {0x000, {kUsageSystem, 0x84}},
        {0x000, {kUsageKeyboard, 0x00}},  {0x000, {kUsageConsumer, 0x00}},
        {0x000, {kUsageMouse, 0xF1}},     {0x000, {kUsageKeyboard, 0x1234}},
        {0x16C, {kUsageConsumer, 0x18A}}, {0x000, {99, 0x04}},
    };
    for (const Case& c : toKey) {
        EXPECT_EQ(keyOfUsage(c.usage), c.key)
            << c.usage.usageClass << " " << std::hex << c.usage.usage;
    }
}

TEST(KeyCodes, DeviceCodesNameOneKeyEach) {
    // A mistyped device code would make another key win the reverse lookup.
    for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
        const KeyCode code = codeOfSlot(slot);
        const HidUsageRef usage = usageOfKey(code);
        if (usage.usageClass != kUsageKeyboard && usage.usageClass != kUsageSystem) continue;
        const bool sharedWithLowerRow = code == 0x136 || code == 0x146;  // Right Shift, Break
        // Only keyboard and system usages are checked. For the two codes whose usage also belongs
        // to a lower row, the lower row wins: 0x136 gives back slot 54's code, and 0x146 gives
        // back slot 69's code.
        EXPECT_EQ(keyOfUsage(usage), sharedWithLowerRow ? codeOfSlot(slot == 182 ? 54 : 69) : code)
            << std::hex << code;
    }
}

TEST(KeyCodes, EveryMediaFunctionRoundTripsThroughItsUsage) {
    // The function table, the usage lookup, the media-key test and MediaKeyTable share the index
    // i, so all four must agree row by row.
    for (int i = 0; i < kMediaFunctions; ++i) {
        const MediaFunction& media = MediaFunctionTable[i];
        EXPECT_EQ(keyOfUsage({kUsageConsumer, media.usage}), media.key) << i;
        EXPECT_EQ(mediaIndexOfUsage(media.usage), i);
        EXPECT_TRUE(isMediaKey(media.key));
        EXPECT_EQ(MediaKeyTable[i], media.key);
    }
    EXPECT_EQ(mediaIndexOfUsage(0x123), -1);
    EXPECT_FALSE(isMediaKey(0x01E));
}

TEST(KeyCodes, Modifiers) {
    // A mask picks the key of its lowest set bit, and an empty mask gives no key. For 0x22 the
    // bits are 0x02 and 0x20, and 0x02 wins.
    EXPECT_EQ(modifierCodeOfMask(0), kNoKey);
    EXPECT_EQ(modifierCodeOfMask(0x20), 0x036);
    EXPECT_EQ(modifierCodeOfMask(0x22), 0x02A);  // lowest bit first
    EXPECT_EQ(modifierCodeOfMask(0x80), 0x15C);
    for (const ModifierBit& bit : ModifierTable) {
        EXPECT_EQ(modifierMaskOfKey(bit.key), bit.mask);
        EXPECT_EQ(modifierCodeOfMask(bit.mask), bit.key);
    }
    EXPECT_EQ(modifierMaskOfKey(0x01E), 0);
}

TEST(VirtualKeyTable, ChoicesWhereCodesAreSharedOrMissing) {
    struct Case {
        int vk;
        KeySlot slot;
    };
    // VirtualKeyTable is indexed by virtual-key code and holds a slot. Generic Shift, Control and
    // Alt (0x10, 0x11, 0x12) take the left key's slot, while 0xA1 has its own. Codes without a key
    // hold 0.
    const Case cases[] = {
        {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x0D, 0x1C}, {0x2C, 183}, {0x60, 82},
        {0x69, 73},   {0x01, 0},    {0x02, 0},    {0x04, 0},    {0x0C, 0},   {0xFF, 0},
        {0x88, 0},    {0x8A, 0},    {0x97, 0},    {0x9F, 0},    {0x8B, 210}, {0x8C, 211},
        {0x9C, 212},  {0x9D, 213},  {0xA1, 54},   {0x24, 199},  {0x41, 30},  {0x5B, 219},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyTable[c.vk], c.slot) << std::hex << c.vk;
}

TEST(KeyCodes, KeyOfEvent) {
    // Key data as built here puts the scan code in bits 16 to 23, the extended flag in bit 24 and
    // a count of 1 in the low bits. For scan 0x52 with the flag this is 0x01520001.
    constexpr std::uint32_t kExtended = 1u << 24;
    auto data = [](std::uint32_t scan, bool extended) {
        return (scan << 16) | (extended ? kExtended : 0) | 1u;
    };
    struct Case {
        std::uint32_t vk;
        std::uint32_t keyData;
        KeyCode expected;
    };
    const Case cases[] = {
        {0x2D, data(0x52, true), 0x152},   // Insert
        {0x2D, data(0x52, false), 0x052},  // Num 0 with Num Lock off: its vkNav
        {0x60, data(0x52, false), 0x052},  // Num 0
        {0xA1, data(0x36, false), 0x036},  // Right Shift whatever the rest says
        {0x10, data(0x36, false), 0x036},
        {0xFF, data(0x70, false), 0x070},  // no virtual-key code: the hardware's code
        {0x41, data(0x00, false), 0x01E},  // no scan code: from the virtual-key code
        {0x41, data(0x1E, false), 0x01E},
        {0x10, data(0x2A, false), 0x02A},  // generic Shift agrees through the table's slot
        {0x41, data(0x30, false), 0x01E},  // disagreement: the virtual-key code wins
        {0x0D, data(0x1C, true), 0x11C},   // Num Enter
        {0x41, data(0xD5, true), 0x01E},   // a code outside the table
        {0x1234, data(0x1E, false), 0x000},
    };
    // The last case shows that a virtual-key code beyond the table gives 0 even with a valid scan
    // code.
    for (const Case& c : cases) {
        EXPECT_EQ(keyOfEvent(c.vk, c.keyData), c.expected) << std::hex << c.vk << " " << c.keyData;
    }
}

TEST(KeyButtons, EveryRowResolvesToANamedKeyAndADistinctCell) {
    std::set<int> controls;
    std::set<int> positions;
    std::set<KeyCode> keys;
    // Each of the 105 rows must name a key that has a slot and a name key. Its cell must be inside
    // the matrix and not the G key cell, and the row must be found again from its control id as a
    // non-G reference.
    for (int row = 0; row < kKeyButtons; ++row) {
        const KeyButton& button = KeyButtonTable[row];
        EXPECT_NE(slotOfCode(button.key), kNoSlot) << row;
        EXPECT_FALSE(keyInfoOf(button.key).nameKey.empty()) << row;
        EXPECT_LT(button.position, kMatrixPositions) << row;
        EXPECT_NE(button.position, kGKeyMatrixPosition) << row;
        controls.insert(button.controlId);
        positions.insert(button.position);
        keys.insert(button.key);
        EXPECT_EQ(keyButtonOfControl(button.controlId), (KeyButtonRef{false, row}));
        EXPECT_EQ(positionOfControl(button.controlId), button.position);
    }
    EXPECT_EQ(controls.size(), 105u);
    EXPECT_EQ(positions.size(), 105u);
    EXPECT_EQ(keys.size(), 105u);
    EXPECT_EQ(KeyButtonTable[45].key, 0x02B);  // the "\" key
    EXPECT_EQ(KeyButtonTable[45].position, 55);
    EXPECT_EQ(KeyButtonTable[86].position, kFnMatrixPosition);  // Right Win shares Fn's cell
}

TEST(KeyButtons, GKeysFnAndUnknownControls) {
    // G keys all report matrix position 125 and come back as G references by index. Fn has a
    // position (116) but no button row, and an unknown control has neither.
    for (int j = 0; j < kGKeyButtons; ++j) {
        EXPECT_EQ(keyButtonOfControl(GKeyButtonTable[j]), (KeyButtonRef{true, j}));
        EXPECT_EQ(positionOfControl(GKeyButtonTable[j]), 125);
    }
    EXPECT_EQ(positionOfControl(kFnControlId), 116);
    EXPECT_FALSE(keyButtonOfControl(kFnControlId));
    EXPECT_FALSE(keyButtonOfControl(999));
    EXPECT_EQ(positionOfControl(999), 0);
    // G key slots span 256 to 273. Index 0 without the flag is the first slot, index 8 with it is
    // the last, and index 9 is out of range.
    EXPECT_EQ(gKeySlot(0, false), 256);
    EXPECT_EQ(gKeySlot(8, true), 273);
    EXPECT_EQ(gKeySlot(9, false), kNoSlot);
}

}  // namespace
}  // namespace tessera
