#pragma once
// The key table: every key, mouse button and keyboard function the program can show, assign,
// record or send, named by one 16-bit key code. All of it is constant data.
//
// Key codes: 0x001..0x07F a key whose PC/AT set-1 make code has no prefix (the code is the
// make code); 0x100..0x17F 0x100 plus the make code of an E0-prefixed key, and the functions
// the keyboard performs itself; 0x200..0x211 the macro keys G1..G9 of bank A and bank B.

#include <array>
#include <cstdint>
#include <string_view>

namespace tessera {

using KeyCode = std::uint16_t;
// Index into KeyInfoTable (0..255) and into a block of key entries (256..273: the G keys).
using KeySlot = int;

inline constexpr KeyCode kNoKey = 0;
inline constexpr KeySlot kNoSlot = 0;
inline constexpr KeySlot kKeyInfoSlots = 256;
inline constexpr KeySlot kFirstGKeySlot = 256;  // bank A G1; bank B G1 is 265
inline constexpr KeySlot kGKeysPerBank = 9;
inline constexpr KeySlot kGKeySlotEnd = 274;  // one past bank B G9
inline constexpr KeyCode kFirstGKeyCode = 0x200;
inline constexpr KeyCode kLastGKeyCode = 0x211;

inline constexpr std::uint16_t kListCodeEmpty = 0xFFFF;
inline constexpr std::uint16_t kListCodeNotOffered = 0x8000;  // | n for named-only functions
inline constexpr std::uint8_t kNoVirtualKey = 0xFF;

// Device codes: 0x04..0xE7 keyboard usages, 0x81..0x83 system control, 0xC0..0xDF consumer
// functions (0xC0 + index into ConsumerUsageTable), 0xF1..0xF5 mouse, 0 none.
inline constexpr std::uint8_t kDeviceCodeConsumerFirst = 0xC0;
inline constexpr std::uint8_t kDeviceCodeConsumerLast = 0xDF;

struct KeyInfo {
    std::uint8_t vk = 0;     // Windows virtual-key code, 0xFF when the key has none
    std::uint8_t vkNav = 0;  // number-pad digits: the navigation key's code; else vk
    std::uint16_t listCode = kListCodeEmpty;  // position in the key-choice list
    std::uint8_t deviceCode = 0;              // the keyboard's own one-byte code
    std::string_view nameKey;                 // language key of the name; empty for none
    friend constexpr bool operator==(const KeyInfo&, const KeyInfo&) = default;
};

namespace detail {

struct KeyInfoRow {
    KeySlot slot;
    std::uint8_t vk;
    std::uint8_t vkNav;
    std::uint16_t listCode;
    std::uint8_t deviceCode;
    std::string_view nameKey;
};

inline constexpr KeyInfoRow kKeyInfoRows[] = {
    {1, 0x1B, 0x1B, 37, 0x29, "IDS_KEYBOARD_ESC"},                    // "Esc"
    {2, 0x31, 0x31, 26, 0x1E, "IDS_KEYBOARD_1"},                      // "1"
    {3, 0x32, 0x32, 27, 0x1F, "IDS_KEYBOARD_2"},                      // "2"
    {4, 0x33, 0x33, 28, 0x20, "IDS_KEYBOARD_3"},                      // "3"
    {5, 0x34, 0x34, 29, 0x21, "IDS_KEYBOARD_4"},                      // "4"
    {6, 0x35, 0x35, 30, 0x22, "IDS_KEYBOARD_5"},                      // "5"
    {7, 0x36, 0x36, 31, 0x23, "IDS_KEYBOARD_6"},                      // "6"
    {8, 0x37, 0x37, 32, 0x24, "IDS_KEYBOARD_7"},                      // "7"
    {9, 0x38, 0x38, 33, 0x25, "IDS_KEYBOARD_8"},                      // "8"
    {10, 0x39, 0x39, 34, 0x26, "IDS_KEYBOARD_9"},                     // "9"
    {11, 0x30, 0x30, 35, 0x27, "IDS_KEYBOARD_0"},                     // "0"
    {12, 0xBD, 0xBD, 41, 0x2D, "IDS_KEYBOARD_MINUS"},                 // "-"
    {13, 0xBB, 0xBB, 42, 0x2E, "IDS_KEYBOARD_EQU"},                   // "="
    {14, 0x08, 0x08, 38, 0x2A, "IDS_KEYBOARD_BS"},                    // "Backspace"
    {15, 0x09, 0x09, 39, 0x2B, "IDS_KEYBOARD_TAB"},                   // "Tab"
    {16, 0x51, 0x51, 16, 0x14, "IDS_KEYBOARD_Q"},                     // "Q"
    {17, 0x57, 0x57, 22, 0x1A, "IDS_KEYBOARD_W"},                     // "W"
    {18, 0x45, 0x45, 4, 0x08, "IDS_KEYBOARD_E"},                      // "E"
    {19, 0x52, 0x52, 17, 0x15, "IDS_KEYBOARD_R"},                     // "R"
    {20, 0x54, 0x54, 19, 0x17, "IDS_KEYBOARD_T"},                     // "T"
    {21, 0x59, 0x59, 24, 0x1C, "IDS_KEYBOARD_Y"},                     // "Y"
    {22, 0x55, 0x55, 20, 0x18, "IDS_KEYBOARD_U"},                     // "U"
    {23, 0x49, 0x49, 8, 0x0C, "IDS_KEYBOARD_I"},                      // "I"
    {24, 0x4F, 0x4F, 14, 0x12, "IDS_KEYBOARD_O"},                     // "O"
    {25, 0x50, 0x50, 15, 0x13, "IDS_KEYBOARD_P"},                     // "P"
    {26, 0xDB, 0xDB, 43, 0x2F, "IDS_KEYBOARD_SB1"},                   // "["
    {27, 0xDD, 0xDD, 44, 0x30, "IDS_KEYBOARD_SB2"},                   // "]"
    {28, 0x0D, 0x0D, 36, 0x28, "IDS_KEYBOARD_ENTER"},                 // "Enter"
    {29, 0xA2, 0xA2, 98, 0xE0, "IDS_KEYBOARD_LCTRL"},                 // "Ctrl"
    {30, 0x41, 0x41, 0, 0x04, "IDS_KEYBOARD_A"},                      // "A"
    {31, 0x53, 0x53, 18, 0x16, "IDS_KEYBOARD_S"},                     // "S"
    {32, 0x44, 0x44, 3, 0x07, "IDS_KEYBOARD_D"},                      // "D"
    {33, 0x46, 0x46, 5, 0x09, "IDS_KEYBOARD_F"},                      // "F"
    {34, 0x47, 0x47, 6, 0x0A, "IDS_KEYBOARD_G"},                      // "G"
    {35, 0x48, 0x48, 7, 0x0B, "IDS_KEYBOARD_H"},                      // "H"
    {36, 0x4A, 0x4A, 9, 0x0D, "IDS_KEYBOARD_J"},                      // "J"
    {37, 0x4B, 0x4B, 10, 0x0E, "IDS_KEYBOARD_K"},                     // "K"
    {38, 0x4C, 0x4C, 11, 0x0F, "IDS_KEYBOARD_L"},                     // "L"
    {39, 0xBA, 0xBA, 46, 0x33, "IDS_KEYBOARD_SEM"},                   // ";"
    {40, 0xDE, 0xDE, 47, 0x34, "IDS_KEYBOARD_QUOT"},                  // "'"
    {41, 0xC0, 0xC0, 48, 0x35, "IDS_KEYBOARD_AID1"},                  // "`"
    {42, 0xA0, 0xA0, 99, 0xE1, "IDS_KEYBOARD_LSHIFT"},                // "Shift"
    {43, 0xDC, 0xDC, 45, 0x31, "IDS_KEYBOARD_AV"},                    // "\"
    {44, 0x5A, 0x5A, 25, 0x1D, "IDS_KEYBOARD_Z"},                     // "Z"
    {45, 0x58, 0x58, 23, 0x1B, "IDS_KEYBOARD_X"},                     // "X"
    {46, 0x43, 0x43, 2, 0x06, "IDS_KEYBOARD_C"},                      // "C"
    {47, 0x56, 0x56, 21, 0x19, "IDS_KEYBOARD_V"},                     // "V"
    {48, 0x42, 0x42, 1, 0x05, "IDS_KEYBOARD_B"},                      // "B"
    {49, 0x4E, 0x4E, 13, 0x11, "IDS_KEYBOARD_N"},                     // "N"
    {50, 0x4D, 0x4D, 12, 0x10, "IDS_KEYBOARD_M"},                     // "M"
    {51, 0xBC, 0xBC, 49, 0x36, "IDS_KEYBOARD_COMMA"},                 // ","
    {52, 0xBE, 0xBE, 50, 0x37, "IDS_KEYBOARD_PER"},                   // "."
    {53, 0xBF, 0xBF, 51, 0x38, "IDS_KEYBOARD_VIR"},                   // "/"
    {54, 0xA1, 0xA1, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},               // "Right Shift"
    {55, 0x6A, 0x6A, 81, 0x55, "IDS_KEYBOARD_S_AST"},                 // "Num *"
    {56, 0xA4, 0xA4, 100, 0xE2, "IDS_KEYBOARD_LALT"},                 // "Alt"
    {57, 0x20, 0x20, 40, 0x2C, "IDS_KEYBOARD_SPACE"},                 // "Space"
    {58, 0x14, 0x14, 78, 0x39, "IDS_KEYBOARD_CAPS"},                  // "Caps Lock"
    {59, 0x70, 0x70, 52, 0x3A, "IDS_KEYBOARD_F1"},                    // "F1"
    {60, 0x71, 0x71, 53, 0x3B, "IDS_KEYBOARD_F2"},                    // "F2"
    {61, 0x72, 0x72, 54, 0x3C, "IDS_KEYBOARD_F3"},                    // "F3"
    {62, 0x73, 0x73, 55, 0x3D, "IDS_KEYBOARD_F4"},                    // "F4"
    {63, 0x74, 0x74, 56, 0x3E, "IDS_KEYBOARD_F5"},                    // "F5"
    {64, 0x75, 0x75, 57, 0x3F, "IDS_KEYBOARD_F6"},                    // "F6"
    {65, 0x76, 0x76, 58, 0x40, "IDS_KEYBOARD_F7"},                    // "F7"
    {66, 0x77, 0x77, 59, 0x41, "IDS_KEYBOARD_F8"},                    // "F8"
    {67, 0x78, 0x78, 60, 0x42, "IDS_KEYBOARD_F9"},                    // "F9"
    {68, 0x79, 0x79, 61, 0x43, "IDS_KEYBOARD_F10"},                   // "F10"
    {69, 0x13, 0x13, 65, 0x48, "IDS_KEYBOARD_PAUSE"},                 // "Pause"
    {70, 0x91, 0x91, 77, 0x47, "IDS_KEYBOARD_SCROLL"},                // "Scroll Lock"
    {71, 0x67, 0x24, 91, 0x5F, "IDS_KEYBOARD_S_7"},                   // "Num 7"
    {72, 0x68, 0x26, 92, 0x60, "IDS_KEYBOARD_S_8"},                   // "Num 8"
    {73, 0x69, 0x21, 93, 0x61, "IDS_KEYBOARD_S_9"},                   // "Num 9"
    {74, 0x6D, 0x6D, 82, 0x56, "IDS_KEYBOARD_S_MINUS"},               // "Num -"
    {75, 0x64, 0x25, 88, 0x5C, "IDS_KEYBOARD_S_4"},                   // "Num 4"
    {76, 0x65, 0x0C, 89, 0x5D, "IDS_KEYBOARD_S_5"},                   // "Num 5"
    {77, 0x66, 0x27, 90, 0x5E, "IDS_KEYBOARD_S_6"},                   // "Num 6"
    {78, 0x6B, 0x6B, 83, 0x57, "IDS_KEYBOARD_S_PLUS"},                // "Num +"
    {79, 0x61, 0x23, 85, 0x59, "IDS_KEYBOARD_S_1"},                   // "Num 1"
    {80, 0x62, 0x28, 86, 0x5A, "IDS_KEYBOARD_S_2"},                   // "Num 2"
    {81, 0x63, 0x22, 87, 0x5B, "IDS_KEYBOARD_S_3"},                   // "Num 3"
    {82, 0x60, 0x2D, 94, 0x62, "IDS_KEYBOARD_S_0"},                   // "Num 0"
    {83, 0x6E, 0x2E, 95, 0x63, "IDS_KEYBOARD_S_DEL"},                 // "Num ."
    {84, 0x2C, 0x2C, 0x8012, 0x00, "IDS_KEYBOARD_SYSREQ"},            // "Sys Req"
    {86, 0xE2, 0xE2, 96, 0x64, "IDS_KEYBOARD_K45"},                   // "K45"
    {87, 0x7A, 0x7A, 62, 0x44, "IDS_KEYBOARD_F11"},                   // "F11"
    {88, 0x7B, 0x7B, 63, 0x45, "IDS_KEYBOARD_F12"},                   // "F12"
    {100, 0x7C, 0x7C, 0x802D, 0x00, ""},                              // "F13"
    {112, 0xFF, 0xFF, 0x8018, 0x88, "IDS_KEYBOARD_ROMA"},             // "ROMA (133)"
    {113, 0xE9, 0xE9, 0x8019, 0x91, "IDS_KEYBOARD_KL"},               // "KL"
    {114, 0xFF, 0xFF, 0x801A, 0x90, "IDS_KEYBOARD_KR"},               // "KR"
    {115, 0xC1, 0xC1, 0x8014, 0x87, "IDS_KEYBOARD_K56"},              // "K56"
    {121, 0xFF, 0xFF, 0x8017, 0x8A, "IDS_KEYBOARD_CHG"},              // "CHG (132)"
    {123, 0xEB, 0xEB, 0x8016, 0x8B, "IDS_KEYBOARD_N_CHG"},            // "N-CHG (131)"
    {125, 0xFF, 0xFF, 0x8013, 0x89, "IDS_KEYBOARD_K14"},              // "K14"
    {126, 0xC2, 0xC2, 0x8015, 0x85, "IDS_KEYBOARD_K107"},             // "K107"
    {144, 0xB1, 0xB1, 0x8021, 0xD0, "MEDIA_PREV_TRACK_4"},            // "Prev Track"
    {153, 0xB0, 0xB0, 0x8022, 0xD1, "MEDIA_Next_TRACK_5"},            // "Next Track"
    {156, 0x0D, 0x0D, 84, 0x58, "IDS_KEYBOARD_S_ENTER"},              // "Num Enter"
    {157, 0xA3, 0xA3, 102, 0xE4, "IDS_KEYBOARD_RCTRL"},               // "Right Ctrl"
    {160, 0xAD, 0xAD, 0x8025, 0xCD, "MEDIA_MUTE_8"},                  // "Mute"
    {161, 0xB7, 0xB7, 0x801C, 0xC4, "MEDIA_CALC_17"},                 // "Calc"
    {162, 0xB3, 0xB3, 0x801F, 0xCE, "MEDIA_PALY_PAUSE_2"},            // "Play/Pause"
    {164, 0xB2, 0xB2, 0x8020, 0xCF, "MEDIA_STOP_PALY_3"},             // "Stop Play"
    {174, 0xAE, 0xAE, 0x8024, 0xC1, "MEDIA_V_LOW_6"},                 // "V-"
    {176, 0xAF, 0xAF, 0x8023, 0xC0, "MEDIA_V_ADD_7"},                 // "V+"
    {178, 0xAC, 0xAC, 0x8026, 0xC7, "MEDIA_WWW_HOME_9"},              // "WWW Home"
    {181, 0x6F, 0x6F, 80, 0x54, "IDS_KEYBOARD_S_VIR"},                // "Num /"
    {182, 0xA1, 0xA1, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},              // "Right Shift"
    {183, 0x2C, 0x2C, 64, 0x46, "IDS_KEYBOARD_PRINT"},                // "Print Screen"
    {184, 0xA5, 0xA5, 104, 0xE6, "IDS_KEYBOARD_RALT"},                // "Right Alt"
    {197, 0x90, 0x90, 79, 0x53, "IDS_KEYBOARD_NUM"},                  // "Num Lock"
    {198, 0x03, 0x03, 66, 0x48, "IDS_KEYBOARD_BREAK"},                // "Break"
    {199, 0x24, 0x24, 69, 0x4A, "IDS_KEYBOARD_HOME"},                 // "Home"
    {200, 0x26, 0x26, 73, 0x52, "IDS_KEYBOARD_UP"},                   // "↑"
    {201, 0x21, 0x21, 71, 0x4B, "IDS_KEYBOARD_PAGE_UP"},              // "Page Up"
    {203, 0x25, 0x25, 75, 0x50, "IDS_KEYBOARD_LEFT"},                 // "←"
    {205, 0x27, 0x27, 76, 0x4F, "IDS_KEYBOARD_RIGHT"},                // "→"
    {207, 0x23, 0x23, 70, 0x4D, "IDS_KEYBOARD_END"},                  // "End"
    {208, 0x28, 0x28, 74, 0x51, "IDS_KEYBOARD_DOWN"},                 // "↓"
    {209, 0x22, 0x22, 72, 0x4E, "IDS_KEYBOARD_PAGE_DOWN"},            // "Page Down"
    {210, 0x2D, 0x2D, 67, 0x49, "IDS_KEYBOARD_INSERT"},               // "Insert"
    {211, 0x2E, 0x2E, 68, 0x4C, "IDS_KEYBOARD_DELETE"},               // "Delete"
    {219, 0x5B, 0x5B, 101, 0xE3, "IDS_KEYBOARD_LWIN"},                // "Win"
    {220, 0x5C, 0x5C, 105, 0xE7, "IDS_KEYBOARD_RWIN"},                // "Right Win"
    {221, 0x5D, 0x5D, 97, 0x65, "IDS_KEYBOARD_APP"},                  // "App"
    {222, 0xFF, 0xFF, 0x8001, 0x81, "IDS_KEYBOARD_POWER"},            // "Power"
    {223, 0x5F, 0x5F, 0x8002, 0x82, "IDS_KEYBOARD_SLEEP"},            // "Sleep"
    {225, 0xD1, 0xD1, 110, 0xF4, "IDS_KEYBOARD_ROLL_UP"},             // "Roll Up"
    {226, 0xD2, 0xD2, 111, 0xF5, "IDS_KEYBOARD_ROLL_DOWN"},           // "Roll Down"
    {227, 0xFF, 0xFF, 0x8003, 0x83, "IDS_KEYBOARD_WAKE"},             // "Wake"
    {229, 0xAA, 0xAA, 0x802C, 0xC6, "MEDIA_WWW_SEARCH_15"},           // "WWW Search"
    {230, 0xAB, 0xAB, 0x802B, 0xCC, "MEDIA_WWW_FAVORITE_14"},         // "WWW Favorite"
    {231, 0xA8, 0xA8, 0x8027, 0xCB, "MEDIA_WWW_REFRESH_10"},          // "WWW Refresh"
    {232, 0xA9, 0xA9, 0x8028, 0xCA, "MEDIA_WWW_STOP_11"},             // "WWW Stop"
    {233, 0xA7, 0xA7, 0x802A, 0xC9, "MEDIA_WWW_FORWARD_13"},          // "WWW Forward"
    {234, 0xA6, 0xA6, 0x8029, 0xC8, "MEDIA_WWW_BACK_12"},             // "WWW Back"
    {235, 0xB6, 0xB6, 0x801B, 0xC5, "MEDIA_MY_PC_16"},                // "My PC"
    {236, 0xB4, 0xB4, 0x801D, 0xC3, "MEDIA_MAIL_18"},                 // "Mail"
    {237, 0xB5, 0xB5, 0x801E, 0xC2, "MEDIA_PALYER_1"},                // "Media Player"
    {238, 0x88, 0x88, 0x8005, 0x00, "IDS_KEYBOARD_MOU_PANLEFT"},      // "Pan Left"
    {239, 0x89, 0x89, 0x8006, 0x00, "IDS_KEYBOARD_MOU_PANRIGHT"},     // "Pan Right"
    {240, 0x8A, 0x8A, 0x8004, 0x00, "IDS_KEYBOARD_MOU_DBCLICK"},      // "Double Click"
    {241, 0x01, 0x01, 107, 0xF1, "IDS_KEYBOARD_MOU_LEFT"},            // "Left Button"
    {242, 0x02, 0x02, 108, 0xF2, "IDS_KEYBOARD_MOU_RIGHT"},           // "Right Button"
    {243, 0x04, 0x04, 109, 0xF3, "IDS_KEYBOARD_MOU_MIDDLE"},          // "Middle Button"
    {244, 0x8B, 0x8B, 0x8007, 0xD2, "IDS_KEYBOARD_FUNC_ZOOMOUT"},     // "Zoom-"
    {245, 0x8C, 0x8C, 0x8008, 0xD3, "IDS_KEYBOARD_FUNC_ZOOMIN"},      // "Zoom+"
    {246, 0x97, 0x97, 0x8009, 0x00, "IDS_KEYBOARD_FUNC_COPY"},        // "Copy"
    {247, 0x98, 0x98, 0x800A, 0x00, "IDS_KEYBOARD_FUNC_CUT"},         // "Cut"
    {248, 0x99, 0x99, 0x800B, 0x00, "IDS_KEYBOARD_FUNC_PASTE"},       // "Paste"
    {249, 0x9A, 0x9A, 0x800C, 0x00, "IDS_KEYBOARD_FUNC_MINI"},        // "Minimize"
    {250, 0x9B, 0x9B, 0x800D, 0x00, "IDS_KEYBOARD_FUNC_MAXI"},        // "Maximize"
    {251, 0x9C, 0x9C, 0x800E, 0xD4, "IDS_KEYBOARD_FUNC_WORD"},        // "Word"
    {252, 0x9D, 0x9D, 0x800F, 0xD5, "IDS_KEYBOARD_FUNC_EXCEL"},       // "Excel"
    {253, 0x9E, 0x9E, 0x8010, 0x00, "IDS_KEYBOARD_FUNC_POWERPOINT"},  // "PowerPoint"
    {254, 0x9F, 0x9F, 0x8011, 0x00, "IDS_KEYBOARD_FUNC_CALENDAR"},    // "Calendar"
};

}  // namespace detail

// One row per slot 0..255; rows without a key are empty.
inline constexpr std::array<KeyInfo, kKeyInfoSlots> KeyInfoTable = [] {
    std::array<KeyInfo, kKeyInfoSlots> table{};
    for (const auto& row : detail::kKeyInfoRows) {
        table[row.slot] = KeyInfo{row.vk, row.vkNav, row.listCode, row.deviceCode, row.nameKey};
    }
    return table;
}();

// HID consumer-page usages; device code 0xC0 + i stands for entry i.
inline constexpr std::array<std::uint16_t, 32> ConsumerUsageTable = {
    0xE9,  0xEA,  0x183, 0x18A, 0x192, 0x194, 0x221, 0x223, 0x224,
    0x225, 0x226, 0x227, 0x22A, 0xE2,  0xCD,  0xB7,  0xB6,  0xB5,
};

inline constexpr int kMediaFunctions = 18;

struct MediaFunction {
    std::uint16_t usage;  // consumer-page usage sent for the function
    KeyCode key;          // the row of KeyInfoTable that names it
};

// The multimedia functions in the order the editors offer them; a multimedia assignment
// stores the index.
inline constexpr std::array<MediaFunction, kMediaFunctions> MediaFunctionTable = {{
    {0x183, 0x16D},  // 0 media player
    {0xCD, 0x122},   // 1 play/pause
    {0xB7, 0x124},   // 2 stop
    {0xB6, 0x110},   // 3 previous track
    {0xB5, 0x119},   // 4 next track
    {0xEA, 0x12E},   // 5 volume down
    {0xE9, 0x130},   // 6 volume up
    {0xE2, 0x120},   // 7 mute
    {0x223, 0x132},  // 8 browser home
    {0x227, 0x167},  // 9 browser refresh
    {0x226, 0x168},  // 10 browser stop
    {0x224, 0x16A},  // 11 browser back
    {0x225, 0x169},  // 12 browser forward
    {0x22A, 0x166},  // 13 favourites
    {0x221, 0x165},  // 14 search
    {0x194, 0x16B},  // 15 my computer
    {0x192, 0x121},  // 16 calculator
    {0x18A, 0x16C},  // 17 mail
}};

// The key code of each multimedia function, index for index.
inline constexpr std::array<KeyCode, kMediaFunctions> MediaKeyTable = [] {
    std::array<KeyCode, kMediaFunctions> keys{};
    for (int i = 0; i < kMediaFunctions; ++i) keys[i] = MediaFunctionTable[i].key;
    return keys;
}();

struct ModifierBit {
    std::uint8_t mask;  // bit of the HID modifier byte
    KeyCode key;
};

// The eight modifier keys, lowest bit first.
inline constexpr std::array<ModifierBit, 8> ModifierTable = {{
    {0x01, 0x01D},  // "Left Ctrl"
    {0x02, 0x02A},  // "Left Shift"
    {0x04, 0x038},  // "Left Alt"
    {0x08, 0x15B},  // "Left Win"
    {0x10, 0x11D},  // "Right Ctrl"
    {0x20, 0x036},  // "Right Shift"
    {0x40, 0x138},  // "Right Alt"
    {0x80, 0x15C},  // "Right Win"
}};

// Mouse functions: a sub-kind (1 buttons, 5 wheel) and a value.
inline constexpr KeyCode kMouseLeft = 0x171;
inline constexpr KeyCode kMouseRight = 0x172;
inline constexpr KeyCode kMouseMiddle = 0x173;
inline constexpr KeyCode kWheelUp = 0x161;
inline constexpr KeyCode kWheelDown = 0x162;
inline constexpr std::uint8_t kMouseSubButtons = 0x01;
inline constexpr std::uint8_t kMouseSubWheel = 0x05;
inline constexpr std::uint8_t kMouseMaskLeft = 0x01;
inline constexpr std::uint8_t kMouseMaskRight = 0x02;
inline constexpr std::uint8_t kMouseMaskMiddle = 0x04;
inline constexpr std::uint8_t kWheelStepUp = 0x01;
inline constexpr std::uint8_t kWheelStepDown = 0xFF;

// Windows virtual-key code -> key slot (0 none): the inverse of the vk column, lowest slot
// first, with the choices below where several rows share a code or a code has no row.
inline constexpr std::array<std::uint8_t, 256> VirtualKeyTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (KeySlot slot = kKeyInfoSlots - 1; slot > 0; --slot) {
        const std::uint8_t vk = KeyInfoTable[slot].vk;
        if (vk != 0) table[vk] = static_cast<std::uint8_t>(slot);
    }
    table[0x10] = 0x2A;  // Shift: the left key
    table[0x11] = 0x1D;  // Ctrl
    table[0x12] = 0x38;  // Alt
    table[0x0D] = 0x1C;  // the main Enter
    table[0x2C] = 183;   // Print Screen
    for (const int none : {0x01, 0x02, 0x04, 0x0C, 0xFF}) table[none] = 0;
    // Codes only the function rows carry; no keyboard produces them.
    for (int vk = 0x88; vk <= 0x8C; ++vk) table[vk] = 0;
    for (int vk = 0x97; vk <= 0x9F; ++vk) table[vk] = 0;
    table[0x8B] = 210;
    table[0x8C] = 211;
    table[0x9C] = 212;
    table[0x9D] = 213;
    return table;
}();

inline constexpr int kKeyButtons = 105;
inline constexpr int kGKeyButtons = 9;
inline constexpr int kMatrixPositions = 126;  // 6 rows x 21 columns
inline constexpr int kGKeyMatrixPosition = 125;
inline constexpr int kFnControlId = 1174;
inline constexpr int kFnMatrixPosition = 116;

struct KeyButton {
    int controlId;  // push button of the main window
    KeyCode key;
    int position;  // cell in the 6 x 21 grid, index of its colour in a colour page
};

// The main window's key buttons, in this order (rows 0..104).
inline constexpr std::array<KeyButton, kKeyButtons> KeyButtonTable = {{
    {1058, 0x01E, 64},   // 0 "A"
    {1075, 0x030, 90},   // 1 "B"
    {1073, 0x02E, 88},   // 2 "C"
    {1060, 0x020, 66},   // 3 "D"
    {1046, 0x012, 45},   // 4 "E"
    {1061, 0x021, 67},   // 5 "F"
    {1062, 0x022, 68},   // 6 "G"
    {1063, 0x023, 69},   // 7 "H"
    {1051, 0x017, 50},   // 8 "I"
    {1064, 0x024, 70},   // 9 "J"
    {1065, 0x025, 71},   // 10 "K"
    {1066, 0x026, 72},   // 11 "L"
    {1077, 0x032, 92},   // 12 "M"
    {1076, 0x031, 91},   // 13 "N"
    {1052, 0x018, 51},   // 14 "O"
    {1053, 0x019, 52},   // 15 "P"
    {1044, 0x010, 43},   // 16 "Q"
    {1047, 0x013, 46},   // 17 "R"
    {1059, 0x01F, 65},   // 18 "S"
    {1048, 0x014, 47},   // 19 "T"
    {1050, 0x016, 49},   // 20 "U"
    {1074, 0x02F, 89},   // 21 "V"
    {1045, 0x011, 44},   // 22 "W"
    {1072, 0x02D, 87},   // 23 "X"
    {1049, 0x015, 48},   // 24 "Y"
    {1071, 0x02C, 86},   // 25 "Z"
    {1030, 0x002, 22},   // 26 "1"
    {1031, 0x003, 23},   // 27 "2"
    {1032, 0x004, 24},   // 28 "3"
    {1033, 0x005, 25},   // 29 "4"
    {1034, 0x006, 26},   // 30 "5"
    {1035, 0x007, 27},   // 31 "6"
    {1036, 0x008, 28},   // 32 "7"
    {1037, 0x009, 29},   // 33 "8"
    {1038, 0x00A, 30},   // 34 "9"
    {1039, 0x00B, 31},   // 35 "0"
    {1070, 0x01C, 76},   // 36 "Enter"
    {1022, 0x001, 0},    // 37 "Esc"
    {1043, 0x00E, 34},   // 38 "Backspace"
    {1056, 0x00F, 42},   // 39 "Tab"
    {1090, 0x039, 111},  // 40 "Space"
    {1040, 0x00C, 32},   // 41 "-"
    {1041, 0x00D, 33},   // 42 "="
    {1054, 0x01A, 53},   // 43 "["
    {1055, 0x01B, 54},   // 44 "]"
    {1042, 0x02B, 55},   // 45 "\"
    {1067, 0x027, 73},   // 46 ";"
    {1068, 0x028, 74},   // 47 "'"
    {1029, 0x029, 21},   // 48 "`"
    {1078, 0x033, 93},   // 49 ","
    {1079, 0x034, 94},   // 50 "."
    {1080, 0x035, 95},   // 51 "/"
    {1010, 0x03B, 2},    // 52 "F1"
    {1011, 0x03C, 3},    // 53 "F2"
    {1012, 0x03D, 4},    // 54 "F3"
    {1013, 0x03E, 5},    // 55 "F4"
    {1014, 0x03F, 6},    // 56 "F5"
    {1015, 0x040, 7},    // 57 "F6"
    {1023, 0x041, 8},    // 58 "F7"
    {1024, 0x042, 9},    // 59 "F8"
    {1025, 0x043, 10},   // 60 "F9"
    {1026, 0x044, 11},   // 61 "F10"
    {1027, 0x057, 12},   // 62 "F11"
    {1028, 0x058, 13},   // 63 "F12"
    {1091, 0x137, 14},   // 64 "Print Screen"
    {1093, 0x045, 16},   // 65 "Pause"
    {1094, 0x152, 35},   // 66 "Insert"
    {1097, 0x153, 56},   // 67 "Delete"
    {1095, 0x147, 36},   // 68 "Home"
    {1098, 0x14F, 57},   // 69 "End"
    {1096, 0x149, 37},   // 70 "Page Up"
    {1099, 0x151, 58},   // 71 "Page Down"
    {1103, 0x148, 99},   // 72 "↑"
    {1101, 0x150, 120},  // 73 "↓"
    {1100, 0x14B, 119},  // 74 "←"
    {1102, 0x14D, 121},  // 75 "→"
    {1092, 0x046, 15},   // 76 "Scroll Lock"
    {1069, 0x03A, 63},   // 77 "Caps Lock"
    {1088, 0x15D, 117},  // 78 "App"
    {1083, 0x01D, 105},  // 79 "Ctrl"
    {1089, 0x11D, 118},  // 80 "Right Ctrl"
    {1082, 0x02A, 84},   // 81 "Shift"
    {1081, 0x036, 97},   // 82 "Right Shift"
    {1085, 0x038, 107},  // 83 "Alt"
    {1086, 0x138, 115},  // 84 "Right Alt"
    {1084, 0x15B, 106},  // 85 "Win"
    {1087, 0x15C, 116},  // 86 "Right Win"
    {1115, 0x04F, 101},  // 87 "Num 1"
    {1116, 0x050, 102},  // 88 "Num 2"
    {1117, 0x051, 103},  // 89 "Num 3"
    {1112, 0x04B, 80},   // 90 "Num 4"
    {1113, 0x04C, 81},   // 91 "Num 5"
    {1114, 0x04D, 82},   // 92 "Num 6"
    {1108, 0x047, 59},   // 93 "Num 7"
    {1109, 0x048, 60},   // 94 "Num 8"
    {1110, 0x049, 61},   // 95 "Num 9"
    {1120, 0x052, 123},  // 96 "Num 0"
    {1104, 0x145, 38},   // 97 "Num Lock"
    {1118, 0x11C, 104},  // 98 "Num Enter"
    {1119, 0x053, 124},  // 99 "Num ."
    {1105, 0x135, 39},   // 100 "Num /"
    {1106, 0x037, 40},   // 101 "Num *"
    {1107, 0x04A, 41},   // 102 "Num -"
    {1111, 0x04E, 62},   // 103 "Num +"
    {1199, 0x056, 85},   // 104 "K45"
}};

// Control ids of the macro-key buttons G1..G9.
inline constexpr std::array<int, kGKeyButtons> GKeyButtonTable = {
    1000, 1001, 1002, 1003, 1004, 1140, 1141, 1142, 1143,
};

}  // namespace tessera
