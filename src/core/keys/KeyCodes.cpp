/*
 * Converts among key codes, table slots, list codes, device codes and usages, captured key events
 * and main-window controls. Codes map to slots by fixed offsets, and the other lookups read the
 * slot's KeyInfoTable row or scan a constant table. Reverse lookups scan slots 1..255 in order and
 * convert the first match back with codeOfSlot. No state is kept, so calls may come in any order.
 */
#include "core/keys/KeyCodes.h"

#include <algorithm>
#include <cstdio>

namespace tessera {

namespace {

// Returned by reference for codes without a row; its list code is the empty mark and its device
// code 0, so callers need no null check.
constexpr KeyInfo kEmptyRow{};

constexpr bool isMouseDeviceCode(std::uint8_t code) {
    return code >= 0xF1 && code <= 0xF8;
}
constexpr bool isSystemUsage(std::uint16_t usage) {
    return usage >= 0x81 && usage <= 0x83;
}

}  // namespace

// Example: Up arrow 0x148 gives slot 0xC8 (200), and bank B G1 0x209 gives 265; code 0 takes the
// first branch and gives slot 0.
KeySlot slotOfCode(KeyCode code) {
    if (code < 0x080) return code;
    if (code >= 0x100 && code < 0x180) return code - 0x80;
    if (code >= kFirstGKeyCode && code <= kLastGKeyCode) return code - 0x100;
    return kNoSlot;
}

KeyCode codeOfSlot(KeySlot slot) {
    if (slot <= 0 || slot >= kGKeySlotEnd) return kNoKey;
    if (slot < 128) return static_cast<KeyCode>(slot);
    if (slot < kKeyInfoSlots) return static_cast<KeyCode>(slot + 0x80);
    return static_cast<KeyCode>(slot + 0x100);
}

const KeyInfo& keyInfoOf(KeyCode code) {
    const KeySlot slot = slotOfCode(code);
    if (slot <= 0 || slot >= kKeyInfoSlots) return kEmptyRow;
    return KeyInfoTable[slot];
}

std::uint16_t listCodeOfKey(KeyCode code) {
    return keyInfoOf(code).listCode;
}

KeyCode keyOfListCode(std::uint16_t listCode) {
    if (listCode == kListCodeEmpty) return kNoKey;  // the mark of empty rows, not a position
    for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
        if (KeyInfoTable[slot].listCode == listCode) return codeOfSlot(slot);
    }
    return kNoKey;
}

HidUsageRef usageOfKey(KeyCode code) {
    // The checks run in order: none, system control 0x81..0x83, mouse 0xF1..0xF8, then any other
    // code as a keyboard usage.
    const std::uint8_t device = keyInfoOf(code).deviceCode;
    if (device == 0 || device == 0xFF) return {};
    if (isSystemUsage(device)) return {kUsageSystem, device};
    if (isMouseDeviceCode(device)) return {kUsageMouse, device};
    return {kUsageKeyboard, device};
}

KeyCode keyOfUsage(HidUsageRef ref) {
    std::uint16_t device = 0;
    switch (ref.usageClass) {
        case kUsageKeyboard:
            device = ref.usage;
            break;
        case kUsageSystem:
            device = isSystemUsage(ref.usage) ? ref.usage : 0;
            break;
        case kUsageConsumer: {
            const auto* found =
                std::find(ConsumerUsageTable.begin(), ConsumerUsageTable.end(), ref.usage);
            // Empty entries are 0 and must not turn usage 0 into a device code.
            if (ref.usage != 0 && found != ConsumerUsageTable.end()) {
                // Example: usage 0xEA is entry 1, so it gives device 0xC1, which is found in slot
                // 174 and returned as code 0x12E.
                device = static_cast<std::uint16_t>(kDeviceCodeConsumerFirst +
                                                    (found - ConsumerUsageTable.begin()));
            }
            break;
        }
        default:
            break;
    }
    // Mouse and unknown classes leave device 0, and a keyboard usage above 0xFF cannot be a
    // one-byte device code. The scan returns the lowest matching slot, so a device code that two
    // rows share gives the first of them.
    if (device == 0 || device > 0xFF) return kNoKey;
    for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
        if (KeyInfoTable[slot].deviceCode == device) return codeOfSlot(slot);
    }
    return kNoKey;
}

KeyCode modifierCodeOfMask(std::uint8_t mask) {
    for (const ModifierBit& bit : ModifierTable) {
        // Example: mask 0x22 meets bit 0x02 first and gives Left Shift 0x02A.
        if ((mask & bit.mask) != 0) return bit.key;
    }
    return kNoKey;
}

std::uint8_t modifierMaskOfKey(KeyCode code) {
    for (const ModifierBit& bit : ModifierTable) {
        if (bit.key == code) return bit.mask;
    }
    return 0;
}

int mediaIndexOfUsage(std::uint16_t usage) {
    for (int i = 0; i < kMediaFunctions; ++i) {
        if (MediaFunctionTable[i].usage == usage) return i;
    }
    return -1;
}

bool isMediaKey(KeyCode code) {
    return std::find(MediaKeyTable.begin(), MediaKeyTable.end(), code) != MediaKeyTable.end();
}

KeyCode keyOfEvent(std::uint32_t virtualKey, std::uint32_t keyData) {
    // Bits 16..24 hold the scan code and the extended flag, so Up with the flag set reads as
    // 0x148.
    const auto reported = static_cast<KeyCode>((keyData >> 16) & 0x1FF);
    const KeySlot vkSlot = virtualKey <= 0xFF ? VirtualKeyTable[virtualKey] : kNoSlot;
    const KeyCode translated = codeOfSlot(vkSlot);
    if (reported == 0x036) return reported;  // Right Shift reports no extended flag
    if (virtualKey == kNoVirtualKey) return reported;
    const int reportedLow = reported & 0xFF;
    if (reportedLow == 0) return translated;
    // A reported code outside the table has no row to agree with.
    if (slotOfCode(reported) != kNoSlot) {
        const KeyInfo& row = keyInfoOf(reported);
        // vkNav lets a number-pad key that arrives as its navigation code keep its own code: Num 8
        // (0x048) with virtual key 0x26 matches.
        if (row.vk == virtualKey || row.vkNav == virtualKey) return reported;
    }
    // Otherwise the reported code is still kept when the virtual key's slot equals its low byte;
    // any other case takes the virtual key's code.
    if (vkSlot == reportedLow) return reported;
    return translated;
}

std::uint32_t keyDataOfCode(KeyCode code) {
    // This inverts the extraction in keyOfEvent: 0x148 gives 0x01480000.
    std::uint32_t data = static_cast<std::uint32_t>(code & 0xFF) << 16;
    if ((code & 0x100) != 0) data |= 1u << 24;
    return data;
}

std::optional<KeyButtonRef> keyButtonOfControl(int controlId) {
    for (int j = 0; j < kGKeyButtons; ++j) {
        if (GKeyButtonTable[j] == controlId) return KeyButtonRef{true, j};
    }
    for (int i = 0; i < kKeyButtons; ++i) {
        if (KeyButtonTable[i].controlId == controlId) return KeyButtonRef{false, i};
    }
    return std::nullopt;
}

int positionOfControl(int controlId) {
    // Fn has no button row, so it is matched before the search.
    if (controlId == kFnControlId) return kFnMatrixPosition;
    const std::optional<KeyButtonRef> button = keyButtonOfControl(controlId);
    if (!button) return 0;
    return button->isGKey ? kGKeyMatrixPosition : KeyButtonTable[button->row].position;
}

KeySlot gKeySlot(int index, bool bankB) {
    if (index < 0 || index >= kGKeysPerBank) return kNoSlot;
    // Example: index 2 of bank B gives 256 + 9 + 2 = 267.
    return kFirstGKeySlot + (bankB ? kGKeysPerBank : 0) + index;
}

std::string skinKeyOfSlot(KeySlot slot) {
    char text[16];
    // Example: slot 200 gives "KEY_0C8".
    std::snprintf(text, sizeof text, "KEY_%03X", static_cast<unsigned>(slot));
    return text;
}

}  // namespace tessera
