/*
 * Translates Linux input event codes, and window-system keycodes that are those codes plus 8, into
 * the key codes and Windows-style key events that the key table works with. linuxInputToScanCode
 * does the core work: a range test catches codes that equal their set-1 make code, and a table
 * lookup handles the rest. virtualKeyOfLinuxInput and keyEventOfLinuxInput build on that result,
 * and keyEventOfNativeKeycode removes the offset before calling keyEventOfLinuxInput.
 */
#include "core/keys/LinuxKeyInput.h"

#include <linux/input-event-codes.h>

#include "core/keys/KeyCodes.h"

namespace tessera {

namespace {

struct LinuxKey {
    int linuxCode;
    KeyCode key;
};

// Keys whose Linux input code differs from their set-1 make code. Codes 1..88 not listed
// here equal the make code.
constexpr LinuxKey kLinuxKeys[] = {
    {KEY_NUMLOCK, 0x145},  // reported with the extended flag, unlike Pause
    {KEY_RO, 0x073},         {KEY_HENKAN, 0x079},       {KEY_KATAKANAHIRAGANA, 0x070},
    {KEY_MUHENKAN, 0x07B},   {KEY_KPENTER, 0x11C},      {KEY_RIGHTCTRL, 0x11D},
    {KEY_KPSLASH, 0x135},    {KEY_SYSRQ, 0x137},  // Print Screen
    {KEY_RIGHTALT, 0x138},   {KEY_HOME, 0x147},         {KEY_UP, 0x148},
    {KEY_PAGEUP, 0x149},     {KEY_LEFT, 0x14B},         {KEY_RIGHT, 0x14D},
    {KEY_END, 0x14F},        {KEY_DOWN, 0x150},         {KEY_PAGEDOWN, 0x151},
    {KEY_INSERT, 0x152},     {KEY_DELETE, 0x153},       {KEY_MUTE, 0x120},
    {KEY_VOLUMEDOWN, 0x12E}, {KEY_VOLUMEUP, 0x130},     {KEY_POWER, 0x15E},
    {KEY_PAUSE, 0x045},      {KEY_KPCOMMA, 0x07E},      {KEY_HANGEUL, 0x072},
    {KEY_HANJA, 0x071},      {KEY_YEN, 0x07D},          {KEY_LEFTMETA, 0x15B},
    {KEY_RIGHTMETA, 0x15C},  {KEY_COMPOSE, 0x15D},  // App
    {KEY_STOP, 0x168},                              // browser stop
    {KEY_CALC, 0x121},       {KEY_SLEEP, 0x15F},        {KEY_WAKEUP, 0x163},
    {KEY_FILE, 0x16B},  // my computer, as the consumer page reports it
    {KEY_MAIL, 0x16C},       {KEY_BOOKMARKS, 0x166},    {KEY_COMPUTER, 0x16B},
    {KEY_BACK, 0x16A},       {KEY_FORWARD, 0x169},      {KEY_NEXTSONG, 0x119},
    {KEY_PLAYPAUSE, 0x122},  {KEY_PREVIOUSSONG, 0x110}, {KEY_STOPCD, 0x124},
    {KEY_CONFIG, 0x16D},  // media player, as the consumer page reports it
    {KEY_HOMEPAGE, 0x132},   {KEY_REFRESH, 0x167},      {KEY_F13, 0x064},
    {KEY_SEARCH, 0x165},     {KEY_MEDIA, 0x16D},
};

// Covers KEY_ESC through KEY_F12, where the Linux code is itself the make code (KEY_A is 30, make
// code 0x1E). Num Lock is left out because it needs the extended form 0x145. Code 84 and
// KEY_ZENKAKUHANKAKU are also left out, and since kLinuxKeys does not list them either, they map
// to kNoKey.
constexpr bool isPlainMakeCode(int linuxCode) {
    return linuxCode >= KEY_ESC && linuxCode <= KEY_F12 && linuxCode != KEY_NUMLOCK &&
           linuxCode != 84 /* unused */ && linuxCode != KEY_ZENKAKUHANKAKU;
}

constexpr std::uint32_t kRepeatOnce = 1;
constexpr std::uint32_t kPreviousDownBit = 1u << 30;
constexpr std::uint32_t kReleasedBit = 1u << 31;

}  // namespace

KeyCode linuxInputToScanCode(int linuxCode) {
    if (isPlainMakeCode(linuxCode)) return static_cast<KeyCode>(linuxCode);
    // A linear search of the exception table, reached only by codes outside the plain range; for
    // example, KEY_UP gives 0x148, which is E0 0x48 in key-code form.
    for (const LinuxKey& key : kLinuxKeys) {
        if (key.linuxCode == linuxCode) return key.key;
    }
    return kNoKey;
}

std::uint8_t virtualKeyOfLinuxInput(int linuxCode, bool numLockOn) {
    const KeyCode key = linuxInputToScanCode(linuxCode);
    if (key == kNoKey) return 0;
    const KeyInfo& row = keyInfoOf(key);
    return numLockOn ? row.vk : row.vkNav;
}

KeyEvent keyEventOfLinuxInput(int linuxCode, bool released, bool autoRepeat, bool numLockOn) {
    KeyEvent event;
    event.virtualKey = virtualKeyOfLinuxInput(linuxCode, numLockOn);
    // Bit 0 sets the repeat count to 1, and the rest comes from keyDataOfCode. keyDataOfCode is
    // called even when the Linux code maps to kNoKey.
    event.keyData = kRepeatOnce | keyDataOfCode(linuxInputToScanCode(linuxCode));
    // A first press leaves bit 30 clear. An auto-repeat or any release sets it, and a release also
    // sets bit 31, so a key-up always carries both bits.
    if (released || autoRepeat) event.keyData |= kPreviousDownBit;
    if (released) event.keyData |= kReleasedBit;
    return event;
}

KeyEvent keyEventOfNativeKeycode(std::uint32_t nativeKeycode, bool released, bool autoRepeat,
                                 bool numLockOn) {
    // Keycodes below the offset or above 0xFFFF give an all-zero event; otherwise native keycode
    // 38 becomes Linux code 30 (KEY_A).
    if (nativeKeycode < kNativeKeycodeOffset || nativeKeycode > 0xFFFF) return {};
    return keyEventOfLinuxInput(static_cast<int>(nativeKeycode - kNativeKeycodeOffset), released,
                                autoRepeat, numLockOn);
}

}  // namespace tessera
