#pragma once
// Conversions over the key table: key codes, slots, list codes, the keyboard's usage
// references, modifier masks, captured key events and the main window's key buttons.
// All are pure functions; a code or slot outside the table gives "none" (0), never a read
// past a table.

#include <cstdint>
#include <optional>
#include <string>

#include "core/keys/KeyTables.h"

namespace tessera {

// A key as the keyboard's formats carry it: class 7 keyboard (usage = device code),
// 1 system control (0x81..0x83), 12 consumer page, 2 mouse (device code 0xF1..0xF8), 0 none.
enum UsageClass : std::uint16_t {
    kUsageNone = 0,
    kUsageSystem = 1,
    kUsageMouse = 2,
    kUsageKeyboard = 7,
    kUsageConsumer = 12,
};

struct HidUsageRef {
    std::uint16_t usageClass = kUsageNone;
    std::uint16_t usage = 0;
    friend bool operator==(const HidUsageRef&, const HidUsageRef&) = default;
};

// 0x001..0x07F -> same; 0x100..0x17F -> code - 0x80; 0x200..0x211 -> code - 0x100 (G keys);
// every other code -> 0.
KeySlot slotOfCode(KeyCode code);
// Inverse for slots 1..273; 0 for slot 0 and anything outside.
KeyCode codeOfSlot(KeySlot slot);
// The table row of a code; the empty row for codes without one (G keys included).
const KeyInfo& keyInfoOf(KeyCode code);

std::uint16_t listCodeOfKey(KeyCode code);
// Lowest slot whose list code matches, as a key code; 0 when none.
KeyCode keyOfListCode(std::uint16_t listCode);

HidUsageRef usageOfKey(KeyCode code);
KeyCode keyOfUsage(HidUsageRef ref);

// Lowest set bit first; mask 0 gives 0.
KeyCode modifierCodeOfMask(std::uint8_t mask);
// The modifier bit of a key code, 0 for keys that are not modifiers.
std::uint8_t modifierMaskOfKey(KeyCode code);

// Index 0..17 of a consumer usage in MediaFunctionTable, or -1.
int mediaIndexOfUsage(std::uint16_t usage);
// True for the 18 multimedia keys, whose events the recorder and the editor pass on.
bool isMediaKey(KeyCode code);

// The key code of a captured key event: virtual-key code and key data (scan code in bits
// 16..23, extended flag in bit 24).
KeyCode keyOfEvent(std::uint32_t virtualKey, std::uint32_t keyData);
// Key data as a key event of the given key code carries it (scan code and extended flag).
std::uint32_t keyDataOfCode(KeyCode code);

struct KeyButtonRef {
    bool isGKey = false;
    int row = 0;  // row of GKeyButtonTable when isGKey, else of KeyButtonTable
    friend bool operator==(const KeyButtonRef&, const KeyButtonRef&) = default;
};

// G keys first, then the key buttons.
std::optional<KeyButtonRef> keyButtonOfControl(int controlId);
// 125 for the G buttons, 116 for Fn, the table's position for key buttons, 0 otherwise.
int positionOfControl(int controlId);

// Slot of G key index 0..8 in bank A or B.
KeySlot gKeySlot(int index, bool bankB);

// The skin's "BUTTONINFO" key of a key button: "KEY_%03X" with the slot.
std::string skinKeyOfSlot(KeySlot slot);

}  // namespace tessera
