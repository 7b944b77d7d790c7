#pragma once
// Control ids of the main window, named once: its own buttons, the lighting panel, the
// report-rate and flip buttons. The key buttons and G1..G9 are listed in KeyTables.h
// (KeyButtonTable, GKeyButtonTable); the skin places every control by its own key.

namespace tessera::control {

// The window's own buttons.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kProfiles = 1005;  // opens the profile manager
inline constexpr int kApply = 1006;
inline constexpr int kMacro = 1007;  // opens the key editor for macros, as G9 does
inline constexpr int kLink = 1121;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimize = 1123;
inline constexpr int kClose = 1124;
inline constexpr int kLockCaps = 1125;
inline constexpr int kLockNum = 1126;
inline constexpr int kLockScroll = 1127;
inline constexpr int kBankIndicator = 1128;  // "AB": lit while bank B is active
inline constexpr int kProfile1 = 1135;       // 1136, 1137: profiles 2 and 3
inline constexpr int kDefault = 1138;        // the keys' defaults, and the lighting default
inline constexpr int kMenu = 1139;
inline constexpr int kSwitch = 1144;    // colour-selection mode (hidden in the layout)
inline constexpr int kProgress = 1177;  // the busy animation while a transaction runs
inline constexpr int kWebSite = 1219;   // 1220, 1221: the two social-media pages

// The lighting panel.
inline constexpr int kPanelSwitch = 1167;  // opens and closes the panel
inline constexpr int kPanelSwitchLabel = 1171;
inline constexpr int kEffectList = 1146;
inline constexpr int kBrightnessLabel = 1172;
inline constexpr int kBrightnessSlider = 1178;
inline constexpr int kSpeedLabel = 1166;
inline constexpr int kSpeedSlider = 1179;
inline constexpr int kDirectionLabel = 1148;
inline constexpr int kDirectionButtonFirst = 1149;   // direction 0xFF
inline constexpr int kDirectionButtonSecond = 1150;  // direction 0x00
inline constexpr int kMainColourLabel = 1154;
inline constexpr int kMainColour = 1155;
inline constexpr int kMultiColourLabel = 1173;
inline constexpr int kMultiColour = 1156;
inline constexpr int kReactiveColourLabel = 1151;
inline constexpr int kReactiveColour = 1152;
inline constexpr int kReactiveMultiColourLabel = 1176;
inline constexpr int kReactiveMultiColour = 1175;
inline constexpr int kSwatchRed = 1194;  // ... 1197 blue
inline constexpr int kPaintColourLabel = 1159;
inline constexpr int kPaintColour = 1160;
inline constexpr int kBaseColourLabel = 1161;
inline constexpr int kBaseColour = 1162;
inline constexpr int kToolLabel = 1163;
inline constexpr int kToolPaint = 1164;
inline constexpr int kToolBase = 1165;
inline constexpr int kUserModeList = 1198;
inline constexpr int kRgbRed = 1208;  // ... 1210 blue: the colour as three numbers

// Report rate and the flip view.
inline constexpr int kReportRate1 = 1147;
inline constexpr int kReportRate2 = 1168;
inline constexpr int kReportRate3 = 1169;
inline constexpr int kReportRate4 = 1170;
inline constexpr int kFlip0 = 1129;
inline constexpr int kFlip1 = 1130;
inline constexpr int kFlip2 = 1131;

}  // namespace tessera::control
