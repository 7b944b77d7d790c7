#pragma once
// Key events of the Linux desktop in the form the key table understands. A window system
// key event gives a native keycode (X11 and Wayland: Linux input code + 8); the Linux input
// code maps to the PC/AT set-1 scan code (E0 keys as 0x100 + code, the key-code form) and to
// the Windows virtual-key code of the key, so that keyOfEvent runs unchanged.

#include <cstdint>

#include "core/keys/KeyTables.h"

namespace tessera {

inline constexpr std::uint32_t kNativeKeycodeOffset = 8;

// The key code (set-1 scan code, E0 keys as 0x100 + code) of a Linux input code; 0 for codes
// of keys the key table does not know.
KeyCode linuxInputToScanCode(int linuxCode);
// The Windows virtual-key code of a Linux input code; 0 for unknown keys. The number-pad
// digits give their navigation key's code while Num Lock is off.
std::uint8_t virtualKeyOfLinuxInput(int linuxCode, bool numLockOn = true);

// A key event as a Windows keyboard hook would see it.
struct KeyEvent {
    std::uint32_t virtualKey = 0;
    // Repeat count 1 (bits 0..15), scan code (16..23), extended flag (24), previous state
    // (30: the key was already down) and transition (31: released).
    std::uint32_t keyData = 0;
};

KeyEvent keyEventOfLinuxInput(int linuxCode, bool released, bool autoRepeat, bool numLockOn = true);
// The same from a native keycode; keycodes below 8 name no key.
KeyEvent keyEventOfNativeKeycode(std::uint32_t nativeKeycode, bool released, bool autoRepeat,
                                 bool numLockOn = true);

}  // namespace tessera
