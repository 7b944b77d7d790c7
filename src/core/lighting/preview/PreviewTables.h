#pragma once
// Constant tables of the on-screen effect preview: where the key buttons sit, the orders in
// which effects walk over them, the rainbow and the brightness curves.
//
// Keys are named by the control id of their button. The per-key state of the preview is kept
// per preview slot, the key's matrix position (the index of its colour in a colour page), so
// Right Win, which has no cell of its own in the grid, shares Fn's cell and slot.

#include <array>
#include <cstdint>

#include "core/keys/KeyTables.h"
#include "core/lighting/Colour.h"

namespace tessera {

inline constexpr int kPreviewRows = 6;
inline constexpr int kPreviewColumns = 23;
inline constexpr int kPreviewSlots = kMatrixPositions;
inline constexpr int kNoPreviewKey = 255;  // an empty grid cell

// The key buttons in a 6 x 23 grid, row 0 the function-key row, row 5 the bottom row. A wide
// key covers several cells.
inline constexpr std::array<std::array<int, kPreviewColumns>, kPreviewRows> PreviewKeyGrid = {{
    {255,  255,  1022, 1010, 1011, 1012, 1013, 255, 1014, 1015, 1023, 1024,
     1025, 1026, 1027, 1028, 1091, 1092, 1093, 255, 255,  255,  255},
    {255,  1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039,
     1040, 1041, 1043, 1043, 1094, 1095, 1096, 1104, 1105, 1106, 1107},
    {255,  1056, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053,
     1054, 1055, 1042, 1042, 1097, 1098, 1099, 1108, 1109, 1110, 255},
    {255,  1069, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067,
     1068, 1070, 255,  255,  255,  255,  255,  1112, 1113, 1114, 1111},
    {1199, 1082, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080,
     255,  255,  1081, 1081, 255,  1103, 255,  1115, 1116, 1117, 1118},
    {1083, 1084, 1085, 255,  255,  255,  1090, 255,  255,  1086, 1086, 1174,
     1088, 255,  1089, 1089, 1100, 1101, 1102, 1120, 1120, 1119, 255},
}};

// The 105 key buttons along the keyboard's edge and then inwards: the top row from its right
// end to Esc, down the left edge, along the bottom row, up the keypad's right edge, and so on
// ring by ring.
inline constexpr std::array<int, kKeyButtons> SpiralOrder = {
    1093, 1092, 1091, 1028, 1027, 1026, 1025, 1024, 1023, 1015, 1014, 1013, 1012, 1011, 1010,
    1022, 1199, 1083, 1084, 1085, 1090, 1086, 1087, 1088, 1089, 1100, 1101, 1102, 1120, 1119,
    1118, 1111, 1107, 1106, 1105, 1104, 1096, 1095, 1094, 1043, 1041, 1040, 1039, 1038, 1037,
    1036, 1035, 1034, 1033, 1032, 1031, 1030, 1029, 1056, 1069, 1082, 1071, 1072, 1073, 1074,
    1075, 1076, 1077, 1078, 1079, 1080, 1081, 1103, 1115, 1116, 1117, 1114, 1110, 1109, 1108,
    1099, 1098, 1097, 1042, 1055, 1054, 1053, 1052, 1051, 1050, 1049, 1048, 1047, 1046, 1045,
    1044, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068, 1070, 1112, 1113,
};

// Rings of keys around O, ring k about k keys away; 0 ends a ring.
inline constexpr int kRingCount = 12;
inline constexpr int kRingCapacity = 12;
inline constexpr std::array<std::array<int, kRingCapacity>, kRingCount> PreviewRings = {{
    {1052},
    {1053, 1051, 1039, 1038, 1065, 1066},
    {1040, 1037, 1064, 1067, 1024, 1078, 1054, 1050, 1025, 1023, 1077, 1079},
    {1041, 1036, 1063, 1068, 1026, 1015, 1076, 1080, 1055, 1049},
    {1086, 1027, 1014, 1075, 1043, 1035, 1062, 1070, 1090, 1087},
    {1042, 1048, 1028, 1074, 1088, 1034, 1061, 1047, 1013, 1073, 1081},
    {1033, 1060, 1097, 1046, 1094, 1089, 1091, 1012, 1072, 1032, 1059},
    {1100, 1098, 1045, 1095, 1085, 1092, 1011, 1071, 1103},
    {1031, 1058, 1101, 1099, 1044, 1096, 1084, 1093, 1010, 1082, 1102},
    {1030, 1069, 1056, 1108, 1083, 1104, 1112, 1022, 1199, 1115},
    {1120, 1029, 1109, 1105, 1113, 1116, 1110, 1106, 1114, 1117, 1119},
    {1111, 1107, 1118},
}};

// The rainbow: six segments of 32 built from a rising and a falling ramp.
inline constexpr int kRainbowColours = 192;
inline constexpr std::array<std::uint8_t, 32> RainbowRise = {
    1,  3,  5,  7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
    81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<std::uint8_t, 32> RainbowFall = {
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0};

inline constexpr std::array<Colour, kRainbowColours> RainbowPalette = [] {
    std::array<Colour, kRainbowColours> palette{};
    for (int i = 0; i < 32; ++i) {
        const std::uint8_t up = RainbowRise[i];
        const std::uint8_t down = RainbowFall[i];
        palette[i] = makeColour(255, up, 0);
        palette[32 + i] = makeColour(down, 255, 0);
        palette[64 + i] = makeColour(0, 255, up);
        palette[96 + i] = makeColour(0, down, 255);
        palette[128 + i] = makeColour(up, 0, 255);
        palette[160 + i] = makeColour(255, 0, down);
    }
    return palette;
}();

// Random colours are drawn from 256 entries that repeat the rainbow.
constexpr Colour randomColour(std::uint8_t index) {
    return RainbowPalette[index % kRainbowColours];
}

// Brightness curves, factors 0..255.
inline constexpr std::array<std::uint8_t, 96> WaveCurve = {
    22,  22,  23,  24,  26,  28,  31,  35,  38,  42,  47,  52,  58,  63,  69,  76,
    83,  89,  97,  104, 111, 119, 127, 135, 142, 150, 158, 166, 173, 180, 188, 194,
    201, 208, 214, 219, 225, 230, 235, 239, 242, 246, 249, 251, 253, 254, 255, 255,
    255, 255, 254, 253, 251, 249, 246, 242, 239, 235, 230, 225, 219, 214, 208, 201,
    194, 188, 180, 173, 166, 158, 150, 142, 135, 127, 119, 111, 104, 97,  89,  83,
    76,  69,  63,  58,  52,  47,  42,  38,  35,  31,  28,  26,  24,  23,  22,  22,
};
inline constexpr std::array<std::uint8_t, 129> CometCurve = {
    0,   4,   8,   14,  22,  33,  45,  61,  77,  94,  114, 134, 158, 182, 206, 234, 255, 248, 241,
    234, 228, 221, 215, 208, 202, 196, 189, 183, 177, 171, 166, 160, 154, 149, 143, 138, 132, 127,
    122, 117, 112, 107, 102, 98,  93,  89,  84,  80,  76,  72,  68,  64,  60,  56,  53,  49,  46,
    43,  39,  36,  33,  30,  28,  25,  23,  20,  18,  16,  14,  12,  10,  8,   7,   5,   4,   3,
    2,   1,   1,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
};
inline constexpr std::array<std::uint8_t, 128> BreathingCurve = {
    3,   3,   3,   3,   3,   3,   3,   3,   3,   4,   4,   4,   5,   6,   6,   7,   9,   10,  12,
    14,  16,  19,  22,  25,  28,  32,  36,  41,  46,  51,  57,  63,  69,  76,  83,  90,  97,  105,
    113, 120, 128, 137, 145, 153, 161, 169, 177, 185, 192, 199, 206, 213, 219, 225, 231, 236, 240,
    244, 247, 250, 252, 254, 255, 255, 255, 255, 254, 252, 250, 247, 244, 240, 236, 231, 225, 219,
    213, 206, 199, 192, 185, 177, 169, 161, 153, 145, 137, 128, 120, 113, 105, 97,  90,  83,  76,
    69,  63,  57,  51,  46,  41,  36,  32,  28,  25,  22,  19,  16,  14,  12,  10,  9,   7,   6,
    6,   5,   4,   4,   4,   3,   3,   3,   3,   3,   3,   3,   3,   3,
};

// Effect 14's opening: a bar sweeping from left to right, one key per row; 0 ends a step.
inline constexpr int kSweepSteps = 20;
inline constexpr std::array<std::array<int, 6>, kSweepSteps> SweepTable = {{
    {1022, 1029, 1056, 1199},              // Esc ` Tab K45
    {1010, 1030, 1044, 1069, 1082, 1083},  // F1 1 Q Caps Lock Shift Ctrl
    {1011, 1031, 1045, 1058, 1071, 1084},  // F2 2 W A Z Win
    {1012, 1032, 1046, 1059, 1072, 1085},  // F3 3 E S X Alt
    {1013, 1034, 1047, 1061, 1073},        // F4 5 R F C
    {1035, 1048, 1062, 1074},              // 6 T G V
    {1014, 1036, 1049, 1063, 1075, 1090},  // F5 7 Y H B Space
    {1015, 1037, 1050, 1064, 1076},        // F6 8 U J N
    {1024, 1038, 1052, 1065, 1078},        // F8 9 O K ,
    {1025, 1039, 1053, 1066, 1079, 1086},  // F9 0 P L . Right Alt
    {1026, 1040, 1054, 1067, 1080},        // F10 - [ ; /
    {1027, 1041, 1055, 1068, 1087},        // F11 = ] ' Right Win
    {1028, 1043, 1042, 1070, 1088},        // F12 Backspace Backslash Enter App
    {1081},                                // Right Shift
    {1091, 1094, 1097, 1089},              // Print Screen Insert Delete Right Ctrl
    {1092, 1095, 1098, 1103, 1101},        // Scroll Lock Home End ↑ ↓
    {1093, 1104, 1108, 1112, 1115, 1102},  // Pause Num Lock Num 7 Num 4 Num 1 →
    {1105, 1109, 1113, 1116, 1120},        // Num / Num 8 Num 5 Num 2 Num 0
    {1106, 1110, 1114, 1117, 1119},        // Num * Num 9 Num 6 Num 3 Num .
    {1107, 1111, 1118},                    // Num - Num + Num Enter
}};

// Effect 14's second act: pairs mirrored through P, closing in on it while they turn.
inline constexpr std::array<std::array<int, 2>, 16> PairTable = {{
    {1056, 1110},  // Tab Num 9
    {1029, 1114},  // ` Num 6
    {1022, 1117},  // Esc Num 3
    {1030, 1113},  // 1 Num 5
    {1045, 1108},  // W Num 7
    {1059, 1104},  // S Num Lock
    {1073, 1093},  // C Pause
    {1061, 1095},  // F Home
    {1047, 1098},  // R End
    {1034, 1070},  // 5 Enter
    {1014, 1081},  // F5 Right Shift
    {1035, 1070},  // 6 Enter
    {1050, 1042},  // U, Backslash
    {1065, 1041},  // K =
    {1078, 1026},  // , F10
    {1066, 1040},  // L -
}};

// Effect 10's order of spiral indices: each key once, neighbours of the last few kept apart.
inline constexpr std::array<std::uint8_t, kKeyButtons> TwinkleOrder = {
    70, 77,  12, 7,  65, 19,  28, 61, 50, 4,  22,  10, 27, 59, 52, 40, 34, 11, 29, 60, 53,
    42, 75,  32, 23, 47, 55,  82, 76, 33, 15, 86,  17, 41, 25, 74, 51, 85, 18, 79, 63, 104,
    1,  48,  16, 24, 80, 72,  2,  87, 54, 67, 101, 8,  0,  94, 14, 69, 78, 98, 35, 56, 13,
    26, 102, 96, 37, 71, 89,  6,  64, 95, 66, 103, 90, 3,  21, 44, 58, 68, 49, 39, 62, 9,
    57, 31,  36, 5,  97, 100, 88, 30, 38, 45, 20,  81, 92, 73, 84, 43, 93, 99, 91, 83, 46,
};

// The preview slot of a key button or Fn, -1 for any other id.
constexpr int previewSlotOfControl(int controlId) {
    if (controlId == kFnControlId) return kFnMatrixPosition;
    for (const KeyButton& button : KeyButtonTable) {
        if (button.controlId == controlId) return button.position;
    }
    return -1;
}

// The same tables by preview slot, checked once at compile time.
inline constexpr std::uint8_t kNoPreviewSlot = 255;

inline constexpr auto PreviewGridSlots = [] {
    std::array<std::array<std::uint8_t, kPreviewColumns>, kPreviewRows> table{};
    for (int row = 0; row < kPreviewRows; ++row) {
        for (int column = 0; column < kPreviewColumns; ++column) {
            const int id = PreviewKeyGrid[row][column];
            const int slot = id == kNoPreviewKey ? kNoPreviewSlot : previewSlotOfControl(id);
            if (slot < 0) throw "grid cell holds no key button";
            table[row][column] = static_cast<std::uint8_t>(slot);
        }
    }
    return table;
}();

inline constexpr auto SpiralSlots = [] {
    std::array<std::uint8_t, kKeyButtons> table{};
    std::array<bool, kPreviewSlots> seen{};
    for (int k = 0; k < kKeyButtons; ++k) {
        const int slot = previewSlotOfControl(SpiralOrder[k]);
        if (slot < 0 || seen[slot]) throw "the spiral must hold every key button once";
        seen[slot] = true;
        table[k] = static_cast<std::uint8_t>(slot);
    }
    return table;
}();

// A list of control ids (0 ends it) as preview slots (kNoPreviewSlot ends it).
template <std::size_t N>
constexpr std::array<std::uint8_t, N> slotsOfControls(const std::array<int, N>& ids) {
    std::array<std::uint8_t, N> table{};
    table.fill(kNoPreviewSlot);
    for (std::size_t i = 0; i < N && ids[i] != 0; ++i) {
        const int slot = previewSlotOfControl(ids[i]);
        if (slot < 0) throw "not a key button";
        table[i] = static_cast<std::uint8_t>(slot);
    }
    return table;
}

template <std::size_t Rows, std::size_t N>
constexpr std::array<std::array<std::uint8_t, N>, Rows> slotsOfControlRows(
    const std::array<std::array<int, N>, Rows>& rows) {
    std::array<std::array<std::uint8_t, N>, Rows> table{};
    for (std::size_t r = 0; r < Rows; ++r) table[r] = slotsOfControls(rows[r]);
    return table;
}

inline constexpr auto RingSlots = [] {
    std::array<bool, kPreviewSlots> seen{};
    int count = 0;
    for (const auto& ring : slotsOfControlRows(PreviewRings)) {
        for (std::uint8_t slot : ring) {
            if (slot == kNoPreviewSlot) continue;
            if (seen[slot]) throw "a key belongs to one ring";
            seen[slot] = true;
            ++count;
        }
    }
    if (count != kKeyButtons) throw "the rings must hold every key button";
    return slotsOfControlRows(PreviewRings);
}();
inline constexpr auto SweepSlots = slotsOfControlRows(SweepTable);
inline constexpr auto PairSlots = slotsOfControlRows(PairTable);

static_assert(
    [] {
        std::array<bool, kKeyButtons> seen{};
        for (std::uint8_t k : TwinkleOrder) {
            if (k >= kKeyButtons || seen[k]) return false;
            seen[k] = true;
        }
        return true;
    }(),
    "the twinkle order must name every spiral key once");

}  // namespace tessera
