/*
 * Checks how a profile's key entries become a device layer and back. KeyEntry packs into 16
 * little-endian bytes, and a fresh block gives G-key slots their identity aux codes. keyOfEntry
 * maps each three-byte layer entry to a key code, and encodeLayer writes one profile's block over
 * a defaults layer. decodeLayer rebuilds a block from a layer and its defaults, and the round-trip
 * test ties the two together.
 */
#include "core/keys/KeyAssignmentLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/keys/KeyCodes.h"

namespace tessera {
namespace {

// Fields go out in the order kind, aux, value and two 32-bit fields, each little-endian.
// KIND_MACRO gives 04 00, aux 0x0302 gives 02 03 and value 0x11223344 gives 44 33 22 11; decode
// reverses this exactly.
TEST(KeyEntry, EncodesSixteenLittleEndianBytesAndBack) {
    const KeyEntry entry{KIND_MACRO, 0x0302, 0x11223344, 0xA1B2C3D4, 0x01020304};
    const std::array<std::uint8_t, 16> expected = {0x04, 0x00, 0x02, 0x03, 0x44, 0x33, 0x22, 0x11,
                                                   0xD4, 0xC3, 0xB2, 0xA1, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(entry.encode(), expected);
    EXPECT_EQ(KeyEntry::decode(expected), entry);
}

// Only slots 256..264 and 265..273 start with a non-zero aux, counting up from 0x0301 and from
// 0x1301. Slot 260 thus carries 0x0305 and slot 270 carries 0x1306, and every kind is default.
TEST(KeyEntry, FreshBlockCarriesTheGKeyIdentityCodes) {
    const KeyEntryBlock block = freshKeyEntryBlock();
    for (KeySlot slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
        std::uint16_t aux = 0;
        if (slot >= 256 && slot <= 264) aux = static_cast<std::uint16_t>(0x0301 + slot - 256);
        if (slot >= 265 && slot <= 273) aux = static_cast<std::uint16_t>(0x1301 + slot - 265);
        EXPECT_EQ(block[slot], (KeyEntry{KIND_DEFAULT, aux, 0, 0, 0})) << slot;
    }
}

TEST(LayerEntries, KeyOfEntry) {
    struct Case {
        LayerEntry entry;
        KeyCode key;
    };
    // Entries are type, b1, b2. Type 1 with b1 1 maps single bits 1, 2 and 4 to 0x171..0x173 and
    // rejects 3, which sets two bits. Type 6 with b1 0xA2 maps b2 1 to 0x200 and 0x12 to 0x211.
    // Types 0, 5 and 7 never name a key.
    const Case cases[] = {
        {{0x01, 0x01, 0x01}, 0x171}, {{0x01, 0x01, 0x02}, 0x172}, {{0x01, 0x01, 0x04}, 0x173},
        {{0x01, 0x01, 0x03}, 0},     {{0x01, 0x05, 0x01}, 0x161}, {{0x01, 0x05, 0xFF}, 0x162},
        {{0x01, 0x05, 0x02}, 0},     {{0x01, 0x02, 0x01}, 0},     {{0x02, 0x01, 0x20}, 0x036},
        {{0x02, 0x07, 0x01}, 0x01D}, {{0x02, 0x01, 0x00}, 0},     {{0x02, 0x02, 0x29}, 0x001},
        {{0x02, 0x02, 0x00}, 0},     {{0x03, 0xE2, 0x00}, 0x120}, {{0x03, 0x23, 0x01}, 0},
        {{0x03, 0x23, 0x02}, 0x132}, {{0x04, 0x81, 0x00}, 0x15E}, {{0x04, 0x81, 0x01}, 0},
        {{0x05, 0x01, 0x00}, 0},     {{0x06, 0xA2, 0x01}, 0x200}, {{0x06, 0xA2, 0x12}, 0x211},
        {{0x06, 0xA1, 0x01}, 0},     {{0x00, 0x00, 0x00}, 0},     {{0x07, 0x02, 0x04}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyOfEntry(c.entry), c.key)
            << int(c.entry.type) << " " << int(c.entry.b1) << " " << int(c.entry.b2);
    }
    // G key 0x200 lives in slot 256, the first slot whose fresh entry carries an identity aux.
    EXPECT_EQ(slotOfCode(keyOfEntry({0x06, 0xA2, 0x01})), 256);
}

TEST(BuiltInDefaultLayer, PositionsHoldTheirKeys) {
    struct Case {
        int position;
        KeyCode key;
    };
    // Position 8 holds Esc (0x001), which the encode and decode tests rely on; positions 0, 5, 6,
    // 53, 63 and 125 name no key.
    const Case cases[] = {
        {0, 0},      {5, 0},      {6, 0},      {8, 0x001},  {9, 0x029},  {12, 0x02A},
        {13, 0x01D}, {21, 0x15B}, {29, 0x038}, {37, 0x039}, {38, 0x137}, {45, 0x138},
        {53, 0},     {54, 0x00D}, {61, 0x15D}, {62, 0x045}, {63, 0},     {125, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyOfEntry(layerEntryAt(BuiltInDefaultLayer, c.position)), c.key) << c.position;
    }
    // Keyless positions still hold bytes: 3 has type 5 with zeros and 53 has type 5 with 2, 2.
    EXPECT_EQ(layerEntryAt(BuiltInDefaultLayer, 3), (LayerEntry{0x05, 0x00, 0x00}));
    EXPECT_EQ(layerEntryAt(BuiltInDefaultLayer, 53), (LayerEntry{0x05, 0x02, 0x02}));

    // initialiseDefaultLayer puts exactly BuiltInDefaultLayer into the state.
    KeyboardState state;
    initialiseDefaultLayer(state);
    EXPECT_EQ(state.defaultLayer(), BuiltInDefaultLayer);
}

// A key table of four blocks, all kind 0, and one entry to set for profile p.
struct KeyTableFixture {
    std::vector<KeyEntry> table = std::vector<KeyEntry>(kKeyTableEntries);
    // Indexes by key code through slotOfCode, profile-major, so at(1, 0x001) is slot 1 of the
    // second block.
    KeyEntry& at(int profile, KeyCode key) {
        return table[static_cast<std::size_t>(profile * kKeyEntriesPerBlock + slotOfCode(key))];
    }
};

// Position 8 holds Esc in the built-in layer; defaultWithGKey overwrites position 70 with G key
// 0x200, slot 256.
constexpr int kEscPosition = 8;
constexpr int kGPosition = 70;

LayerBytes defaultWithGKey() {
    LayerBytes layer = BuiltInDefaultLayer;
    setLayerEntry(layer, kGPosition, {0x06, 0xA2, 0x01});
    return layer;
}

TEST(EncodeLayer, EachKindGivesItsEntry) {
    const std::uint16_t macros[] = {1, 3, 7};
    struct Case {
        KeyEntry entry;
        LayerEntry expected;
    };
    const LayerEntry escDefault{0x02, 0x02, 0x29};
    // Only Esc, slot 1, is set. Default, program, unknown kind 9 and media 18 keep the default
    // bytes, while disabled and text write zeros. A macro number becomes its zero-based position
    // in the list: 3 and 7 in {1, 3, 7} give 1 and 2, and absent 5 gives 0. Function 0x105 keeps
    // its low byte, 5.
    const Case cases[] = {
        {{KIND_DEFAULT, 0, 0, 0, 0}, escDefault},
        {{KIND_DISABLED, 0, 0, 0, 0}, {0x00, 0x00, 0x00}},
        {{KIND_KEY, 0, 0x036, 0, 0}, {0x02, 0x01, 0x20}},  // Right Shift
        {{KIND_KEY, 0, 0x15C, 0, 0}, {0x02, 0x01, 0x80}},
        {{KIND_KEY, 0, 0x120, 0, 0}, {0x02, 0x02, 0xCD}},  // Mute as its device code
        {{KIND_KEY, 0, 0x15E, 0, 0}, {0x02, 0x02, 0x00}},  // Power: no keyboard-page code
        {{KIND_KEY, 0, 0x176, 0, 0}, {0x02, 0x02, 0x00}},  // Copy
        {{KIND_KEY, 0, 0x172, 0, 0}, {0x01, 0x01, 0x02}},
        {{KIND_KEY, 0, 0x161, 0, 0}, {0x01, 0x05, 0x01}},
        {{KIND_KEY, 0, 0x162, 0, 0}, {0x01, 0x05, 0xFF}},
        {{KIND_KEY, 0, 0x01E, 0, 0}, {0x02, 0x02, 0x04}},
        {{KIND_KEY, 0, 0x10001E, 0, 0}, {0x02, 0x02, 0x00}},  // no key code
        {{KIND_PROGRAM, 0, 12, 0, 0}, escDefault},
        {{KIND_MACRO, 1, 3, 0, 0}, {0x05, 0x01, 0x01}},
        {{KIND_MACRO, 1, 7, 0, 0}, {0x05, 0x01, 0x02}},
        {{KIND_MACRO, 1, 5, 0, 0}, {0x05, 0x01, 0x00}},  // no macro has that number
        {{KIND_STOP_MACRO, 0, 0, 0, 0}, {0x05, 0x02, 0x00}},
        {{KIND_TEXT, 0, 40, 0, 0}, {0x00, 0x00, 0x00}},
        {{KIND_MEDIA, 0, 7, 0, 0}, {0x03, 0xE2, 0x00}},
        {{KIND_MEDIA, 0, 8, 0, 0}, {0x03, 0x23, 0x02}},
        {{KIND_MEDIA, 0, 18, 0, 0}, escDefault},  // outside the table: keeps its default
        {{KIND_FUNCTION, 0, 10, 0, 0}, {0x05, 0x05, 0x0A}},
        {{KIND_FUNCTION, 0, 0x105, 0, 0}, {0x05, 0x05, 0x05}},
        {{9, 0, 1, 0, 0}, escDefault},
    };
    for (const Case& c : cases) {
        // Each case runs in profiles 0..2. The next profile's block is all zero, so encoding it
        // must give the defaults, which shows only the requested block is read.
        for (int profile = 0; profile < 3; ++profile) {
            KeyTableFixture keys;
            keys.at(profile, 0x001) = c.entry;
            const LayerBytes layer = encodeLayer(profile, keys.table, macros, BuiltInDefaultLayer);
            EXPECT_EQ(layerEntryAt(layer, kEscPosition), c.expected)
                << "kind " << c.entry.kind << " value " << c.entry.value;
            // Nothing else moves, and another profile's entry is never read.
            LayerBytes rest = layer;
            setLayerEntry(rest, kEscPosition, layerEntryAt(BuiltInDefaultLayer, kEscPosition));
            EXPECT_EQ(rest, BuiltInDefaultLayer);
            const LayerBytes other =
                encodeLayer((profile + 1) % 3, keys.table, macros, BuiltInDefaultLayer);
            EXPECT_EQ(other, BuiltInDefaultLayer);
        }
    }
}

TEST(EncodeLayer, AllDefaultGivesTheDefaultLayerAndKeylessPositionsNeverChange) {
    KeyTableFixture keys;
    EXPECT_EQ(encodeLayer(0, keys.table, {}, BuiltInDefaultLayer), BuiltInDefaultLayer);
    // Disable every entry: positions without a key (0..5, 53, empty ones) stay as they are.
    for (KeyEntry& entry : keys.table) entry.kind = KIND_DISABLED;
    // With profile 1 all disabled, every position whose default names a key is zeroed and every
    // keyless one is kept.
    const LayerBytes layer = encodeLayer(1, keys.table, {}, BuiltInDefaultLayer);
    for (int position = 0; position < kLayerPositions; ++position) {
        const LayerEntry original = layerEntryAt(BuiltInDefaultLayer, position);
        const LayerEntry expected = keyOfEntry(original) == kNoKey ? original : LayerEntry{};
        EXPECT_EQ(layerEntryAt(layer, position), expected) << position;
    }
}

TEST(EncodeLayer, GKeysAndShortOrForeignTables) {
    KeyTableFixture keys;
    // The entry's aux is the G key's identity; media item 1 writes type 3 with 0xCD at the G
    // position.
    keys.at(2, 0x200) = {KIND_MEDIA, 0x0301, 1, 0, 0};
    const LayerBytes layer = encodeLayer(2, keys.table, {}, defaultWithGKey());
    EXPECT_EQ(layerEntryAt(layer, kGPosition), (LayerEntry{0x03, 0xCD, 0x00}));

    // A table shorter than the profile's block counts as all kind 0; so does a bad profile.
    const std::vector<KeyEntry> shortTable(2, KeyEntry{KIND_DISABLED, 0, 0, 0, 0});
    EXPECT_EQ(encodeLayer(0, shortTable, {}, BuiltInDefaultLayer), [] {
        LayerBytes expected = BuiltInDefaultLayer;
        setLayerEntry(expected, kEscPosition, {});  // Esc is slot 1
        return expected;
    }());
    EXPECT_EQ(encodeLayer(1, shortTable, {}, BuiltInDefaultLayer), BuiltInDefaultLayer);
    EXPECT_EQ(encodeLayer(-1, keys.table, {}, BuiltInDefaultLayer), BuiltInDefaultLayer);
}

// Each case puts one entry at the Esc position and expects it back at slot 1 with aux 0. Macro b2
// is a zero-based position, so 0x63 gives 100, and media usage takes b2 as high byte. Entries
// naming no known key, item or function decode as disabled, including 04 81 00, which keyOfEntry
// maps to 0x15E.
TEST(DecodeLayer, EachEntryGivesItsKind) {
    struct Case {
        LayerEntry entry;
        std::uint16_t kind;
        std::uint32_t value;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x00}, KIND_DISABLED, 0},
        {{0x05, 0x01, 0x00}, KIND_MACRO, 1},
        {{0x05, 0x01, 0x63}, KIND_MACRO, 100},
        {{0x05, 0x02, 0x07}, KIND_STOP_MACRO, 0},
        {{0x05, 0x05, 0x0A}, KIND_FUNCTION, 10},
        {{0x05, 0x03, 0x00}, KIND_DISABLED, 0},
        {{0x03, 0xE2, 0x00}, KIND_MEDIA, 7},
        {{0x03, 0x23, 0x01}, KIND_DISABLED, 0},  // usage 0x123 is no media function
        {{0x01, 0x01, 0x04}, KIND_KEY, 0x173},
        {{0x01, 0x05, 0xFF}, KIND_KEY, 0x162},
        {{0x01, 0x01, 0x08}, KIND_DISABLED, 0},  // no button the table knows
        {{0x02, 0x02, 0x04}, KIND_KEY, 0x01E},
        {{0x02, 0x02, 0xCD}, KIND_KEY, 0x120},
        {{0x02, 0x02, 0xFE}, KIND_DISABLED, 0},
        {{0x02, 0x01, 0x20}, KIND_KEY, 0x036},
        {{0x02, 0x01, 0x30}, KIND_KEY, 0x11D},
        {{0x02, 0x07, 0x01}, KIND_DISABLED, 0},
        {{0x04, 0x81, 0x00}, KIND_DISABLED, 0},
        {{0x06, 0xA2, 0x02}, KIND_DISABLED, 0},
    };
    for (const Case& c : cases) {
        LayerBytes layer = BuiltInDefaultLayer;
        setLayerEntry(layer, kEscPosition, c.entry);
        const KeyEntryBlock block = decodeLayer(layer, BuiltInDefaultLayer);
        EXPECT_EQ(block[1], (KeyEntry{c.kind, 0, c.value, 0, 0}))
            << int(c.entry.type) << " " << int(c.entry.b1) << " " << int(c.entry.b2);
        // Nothing else is touched.
        KeyEntryBlock rest = block;
        // The remaining check relies on the fresh slot-1 entry equalling KeyEntry{}.
        rest[1] = KeyEntry{};
        EXPECT_EQ(rest, freshKeyEntryBlock());
    }
}

// A layer equal to its defaults decodes to the fresh block with its G-key aux codes, whether or
// not the defaults place a G key.
TEST(DecodeLayer, DefaultLayerDecodesToAllDefaults) {
    for (const LayerBytes& defaults : {BuiltInDefaultLayer, defaultWithGKey()}) {
        EXPECT_EQ(decodeLayer(defaults, defaults), freshKeyEntryBlock());
    }
}

// Position 0 names no key in the defaults, so the A bytes written there are ignored; keyless
// positions are judged by the defaults, not the layer. Esc sits at 8 and at 100, and the later
// position's stop-macro wins. The G position decodes to macro 3 and keeps slot 256's aux 0x0301.
TEST(DecodeLayer, KeylessPositionsAreSkippedAndLaterPositionsWin) {
    LayerBytes defaults = defaultWithGKey();
    setLayerEntry(defaults, 100, {0x02, 0x02, 0x29});  // a second position holding Esc
    LayerBytes layer = defaults;
    setLayerEntry(layer, 0, {0x02, 0x02, 0x04});  // position without a key
    setLayerEntry(layer, kEscPosition, {0x05, 0x05, 0x01});
    setLayerEntry(layer, 100, {0x05, 0x02, 0x00});
    setLayerEntry(layer, kGPosition, {0x05, 0x01, 0x02});
    const KeyEntryBlock block = decodeLayer(layer, defaults);
    EXPECT_EQ(block[1], (KeyEntry{KIND_STOP_MACRO, 0, 0, 0, 0}));
    EXPECT_EQ(block[256], (KeyEntry{KIND_MACRO, 0x0301, 3, 0, 0}));
    KeyEntryBlock rest = block;
    rest[1] = KeyEntry{};
    rest[256] = KeyEntry{KIND_DEFAULT, 0x0301, 0, 0, 0};
    EXPECT_EQ(rest, freshKeyEntryBlock());
}

// Macros {1, 2, 3} make each number equal its position plus one, so macro values survive the trip.
// Entries left at zero come back as the fresh block's entries, aux codes included, and set ones
// come back unchanged.
TEST(LayerRoundTrip, EncodedAssignmentsDecodeToTheSameEntries) {
    const LayerBytes defaults = defaultWithGKey();
    const std::uint16_t macros[] = {1, 2, 3};
    KeyTableFixture keys;
    keys.at(1, 0x001) = {KIND_KEY, 0, 0x138, 0, 0};
    keys.at(1, 0x029) = {KIND_KEY, 0, 0x173, 0, 0};
    keys.at(1, 0x00F) = {KIND_MEDIA, 0, 17, 0, 0};
    keys.at(1, 0x03A) = {KIND_MACRO, 0, 2, 0, 0};
    keys.at(1, 0x03B) = {KIND_FUNCTION, 0, 4, 0, 0};
    keys.at(1, 0x01E) = {KIND_DISABLED, 0, 0, 0, 0};
    keys.at(1, 0x02C) = {KIND_STOP_MACRO, 0, 0, 0, 0};
    keys.at(1, 0x200) = {KIND_KEY, 0x0301, 0x01E, 0, 0};
    const LayerBytes layer = encodeLayer(1, keys.table, macros, defaults);
    const KeyEntryBlock block = decodeLayer(layer, defaults);
    for (KeySlot slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
        EXPECT_EQ(block[slot], keys.table[kKeyEntriesPerBlock + slot] == KeyEntry{}
                                   ? freshKeyEntryBlock()[slot]
                                   : keys.table[kKeyEntriesPerBlock + slot])
            << slot;
    }
    // Re-encoding the decoded block as profile 0, from a table exactly one block long, gives the
    // same layer bytes.
    EXPECT_EQ(encodeLayer(0, std::vector<KeyEntry>(block.begin(), block.end()), macros, defaults),
              layer);
}

}  // namespace
}  // namespace tessera
