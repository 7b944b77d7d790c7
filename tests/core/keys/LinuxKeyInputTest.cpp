/*
 * Checks the translation from Linux input codes to the program's key codes and virtual-key codes,
 * and the key events built from them. kKeyboard lists the keyboard's keys in KeyButtonTable order,
 * and kOtherKeys adds multimedia and extra keys. Each pair is passed through linuxInputToScanCode
 * and virtualKeyOfLinuxInput. The events the builders return are decoded again with keyOfEvent, so
 * both directions must agree.
 */
#include "core/keys/LinuxKeyInput.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <span>

#include "core/keys/KeyCodes.h"

namespace tessera {
namespace {

// The Linux input code of every key on the keyboard (the key buttons, in table order),
// and of the multimedia keys.
struct LinuxCase {
    int linuxCode;
    KeyCode key;
};

// Row n must carry the key of KeyButtonTable row n. The first test asserts both the count and the
// order.
constexpr LinuxCase kKeyboard[] = {
    {KEY_A, 0x01E},         {KEY_B, 0x030},          {KEY_C, 0x02E},
    {KEY_D, 0x020},         {KEY_E, 0x012},          {KEY_F, 0x021},
    {KEY_G, 0x022},         {KEY_H, 0x023},          {KEY_I, 0x017},
    {KEY_J, 0x024},         {KEY_K, 0x025},          {KEY_L, 0x026},
    {KEY_M, 0x032},         {KEY_N, 0x031},          {KEY_O, 0x018},
    {KEY_P, 0x019},         {KEY_Q, 0x010},          {KEY_R, 0x013},
    {KEY_S, 0x01F},         {KEY_T, 0x014},          {KEY_U, 0x016},
    {KEY_V, 0x02F},         {KEY_W, 0x011},          {KEY_X, 0x02D},
    {KEY_Y, 0x015},         {KEY_Z, 0x02C},          {KEY_1, 0x002},
    {KEY_2, 0x003},         {KEY_3, 0x004},          {KEY_4, 0x005},
    {KEY_5, 0x006},         {KEY_6, 0x007},          {KEY_7, 0x008},
    {KEY_8, 0x009},         {KEY_9, 0x00A},          {KEY_0, 0x00B},
    {KEY_ENTER, 0x01C},     {KEY_ESC, 0x001},        {KEY_BACKSPACE, 0x00E},
    {KEY_TAB, 0x00F},       {KEY_SPACE, 0x039},      {KEY_MINUS, 0x00C},
    {KEY_EQUAL, 0x00D},     {KEY_LEFTBRACE, 0x01A},  {KEY_RIGHTBRACE, 0x01B},
    {KEY_BACKSLASH, 0x02B}, {KEY_SEMICOLON, 0x027},  {KEY_APOSTROPHE, 0x028},
    {KEY_GRAVE, 0x029},     {KEY_COMMA, 0x033},      {KEY_DOT, 0x034},
    {KEY_SLASH, 0x035},     {KEY_F1, 0x03B},         {KEY_F2, 0x03C},
    {KEY_F3, 0x03D},        {KEY_F4, 0x03E},         {KEY_F5, 0x03F},
    {KEY_F6, 0x040},        {KEY_F7, 0x041},         {KEY_F8, 0x042},
    {KEY_F9, 0x043},        {KEY_F10, 0x044},        {KEY_F11, 0x057},
    {KEY_F12, 0x058},       {KEY_SYSRQ, 0x137},      {KEY_PAUSE, 0x045},
    {KEY_INSERT, 0x152},    {KEY_DELETE, 0x153},     {KEY_HOME, 0x147},
    {KEY_END, 0x14F},       {KEY_PAGEUP, 0x149},     {KEY_PAGEDOWN, 0x151},
    {KEY_UP, 0x148},        {KEY_DOWN, 0x150},       {KEY_LEFT, 0x14B},
    {KEY_RIGHT, 0x14D},     {KEY_SCROLLLOCK, 0x046}, {KEY_CAPSLOCK, 0x03A},
    {KEY_COMPOSE, 0x15D},   {KEY_LEFTCTRL, 0x01D},   {KEY_RIGHTCTRL, 0x11D},
    {KEY_LEFTSHIFT, 0x02A}, {KEY_RIGHTSHIFT, 0x036}, {KEY_LEFTALT, 0x038},
    {KEY_RIGHTALT, 0x138},  {KEY_LEFTMETA, 0x15B},   {KEY_RIGHTMETA, 0x15C},
    {KEY_KP1, 0x04F},       {KEY_KP2, 0x050},        {KEY_KP3, 0x051},
    {KEY_KP4, 0x04B},       {KEY_KP5, 0x04C},        {KEY_KP6, 0x04D},
    {KEY_KP7, 0x047},       {KEY_KP8, 0x048},        {KEY_KP9, 0x049},
    {KEY_KP0, 0x052},       {KEY_NUMLOCK, 0x145},    {KEY_KPENTER, 0x11C},
    {KEY_KPDOT, 0x053},     {KEY_KPSLASH, 0x135},    {KEY_KPASTERISK, 0x037},
    {KEY_KPMINUS, 0x04A},   {KEY_KPPLUS, 0x04E},     {KEY_102ND, 0x056},
};

// Several Linux codes may name one key: KEY_CONFIG and KEY_MEDIA both give 0x16D, and KEY_COMPUTER
// and KEY_FILE both give 0x16B.
constexpr LinuxCase kOtherKeys[] = {
    {KEY_MUTE, 0x120},       {KEY_VOLUMEUP, 0x130},
    {KEY_VOLUMEDOWN, 0x12E}, {KEY_PLAYPAUSE, 0x122},
    {KEY_STOPCD, 0x124},     {KEY_PREVIOUSSONG, 0x110},
    {KEY_NEXTSONG, 0x119},   {KEY_CONFIG, 0x16D},
    {KEY_MEDIA, 0x16D},      {KEY_HOMEPAGE, 0x132},
    {KEY_REFRESH, 0x167},    {KEY_STOP, 0x168},
    {KEY_BACK, 0x16A},       {KEY_FORWARD, 0x169},
    {KEY_BOOKMARKS, 0x166},  {KEY_SEARCH, 0x165},
    {KEY_COMPUTER, 0x16B},   {KEY_FILE, 0x16B},
    {KEY_CALC, 0x121},       {KEY_MAIL, 0x16C},
    {KEY_POWER, 0x15E},      {KEY_SLEEP, 0x15F},
    {KEY_WAKEUP, 0x163},     {KEY_F13, 0x064},
    {KEY_RO, 0x073},         {KEY_KATAKANAHIRAGANA, 0x070},
    {KEY_HENKAN, 0x079},     {KEY_MUHENKAN, 0x07B},
    {KEY_YEN, 0x07D},        {KEY_HANGEUL, 0x072},
    {KEY_HANJA, 0x071},      {KEY_KPCOMMA, 0x07E},
};

TEST(LinuxKeyInput, EveryKeyOfTheKeyboardMapsToItsCodeAndVirtualKey) {
    ASSERT_EQ(std::size(kKeyboard), static_cast<std::size_t>(kKeyButtons));
    for (int row = 0; row < kKeyButtons; ++row) {
        EXPECT_EQ(kKeyboard[row].key, KeyButtonTable[row].key) << "row " << row;
    }
    for (const std::span<const LinuxCase> cases :
         {std::span<const LinuxCase>(kKeyboard), std::span<const LinuxCase>(kOtherKeys)}) {
        for (const LinuxCase& c : cases) {
            EXPECT_EQ(linuxInputToScanCode(c.linuxCode), c.key) << c.linuxCode;
            // The expected virtual-key code is the vk of the key's row in the key information
            // table, so the Linux mapping and that table must agree.
            EXPECT_EQ(virtualKeyOfLinuxInput(c.linuxCode), keyInfoOf(c.key).vk) << c.linuxCode;
            // What the program does with a desktop key event: the native keycode, through
            // the hook's key data, back to the key.
            for (const bool released : {false, true}) {
                // Native keycodes here are the Linux code plus 8. Both press and release must
                // decode to the same key.
                const KeyEvent event = keyEventOfNativeKeycode(
                    static_cast<std::uint32_t>(c.linuxCode) + 8, released, false);
                EXPECT_EQ(keyOfEvent(event.virtualKey, event.keyData), c.key) << c.linuxCode;
            }
        }
    }
}

TEST(LinuxKeyInput, NumberPadWithNumLockOffGivesNavigationCodesButTheSameKeys) {
    struct Case {
        int linuxCode;
        std::uint8_t vk;
    };
    // With the second argument false, the number-pad keys report navigation codes such as 0x24 and
    // 0x2D. Their events still decode to the number-pad keys, as in the KeyOfEvent case where 0x2D
    // with an unextended 0x52 gives 0x052.
    const Case cases[] = {{KEY_KP7, 0x24}, {KEY_KP0, 0x2D}, {KEY_KPDOT, 0x2E}, {KEY_KP5, 0x0C}};
    for (const Case& c : cases) {
        EXPECT_EQ(virtualKeyOfLinuxInput(c.linuxCode, false), c.vk);
        const KeyEvent event = keyEventOfLinuxInput(c.linuxCode, false, false, false);
        EXPECT_EQ(keyOfEvent(event.virtualKey, event.keyData), linuxInputToScanCode(c.linuxCode));
    }
    // Insert on the navigation block stays Insert.
    const KeyEvent insert = keyEventOfLinuxInput(KEY_INSERT, false, false, false);
    // The navigation-block Insert carries the extended flag, which is what separates 0x152 from
    // the number-pad 0x052.
    EXPECT_EQ(keyOfEvent(insert.virtualKey, insert.keyData), 0x152);
}

TEST(LinuxKeyInput, KeyDataCarriesTheEventState) {
    struct Case {
        bool released;
        bool autoRepeat;
        std::uint32_t stateBits;
    };
    // Auto-repeat sets bit 30 and release sets bits 30 and 31. For Right Ctrl (scan 0x1D,
    // extended, virtual key 0xA3), a plain press is 0x011D0001, a repeat 0x411D0001 and a release
    // 0xC11D0001.
    const Case cases[] = {{false, false, 0}, {false, true, 1u << 30}, {true, false, 3u << 30}};
    for (const Case& c : cases) {
        const KeyEvent event = keyEventOfLinuxInput(KEY_RIGHTCTRL, c.released, c.autoRepeat);
        EXPECT_EQ(event.keyData, 1u | (0x1Du << 16) | (1u << 24) | c.stateBits);
        EXPECT_EQ(event.virtualKey, 0xA3u);
    }
}

TEST(LinuxKeyInput, UnknownCodesGiveNoKey) {
    // The values cover a gap (84), codes the tables leave out, KEY_MAX, a negative number and one
    // far past the range. Each must give kNoKey both directly and through a built event.
    for (const int code : {0, 84, KEY_ZENKAKUHANKAKU, KEY_MACRO, KEY_MAX, -1, 100000}) {
        EXPECT_EQ(linuxInputToScanCode(code), kNoKey) << code;
        const KeyEvent event = keyEventOfLinuxInput(code, false, false);
        EXPECT_EQ(keyOfEvent(event.virtualKey, event.keyData), kNoKey) << code;
    }
    // Native keycodes 0 and 7 lie below the offset of 8, and 0x10008 is far above any Linux code.
    for (const std::uint32_t native : {0u, 7u, 0x10008u}) {
        const KeyEvent event = keyEventOfNativeKeycode(native, false, false);
        EXPECT_EQ(keyOfEvent(event.virtualKey, event.keyData), kNoKey) << native;
    }
}

}  // namespace
}  // namespace tessera
