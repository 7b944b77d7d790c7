/*
 * Names the window's control ids so that the models and the window refer to the same controls. The
 * ids are plain integers and are not grouped in ranges: the main colour button is 1155 and its
 * multi-colour switch 1156, while the reactive multi-colour switch is 1175 and its label 1176.
 */
#pragma once
// Control ids of the lighting panel, the report-rate buttons and the flip view on the main
// window.

namespace tessera::control {

inline constexpr int kPanelSwitch = 1167;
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
inline constexpr int kBusyAnimation = 1177;
// The first report-rate id stands apart from the other three, which are consecutive.
inline constexpr int kReportRate1 = 1147;
inline constexpr int kReportRate2 = 1168;
inline constexpr int kReportRate3 = 1169;
inline constexpr int kReportRate4 = 1170;
inline constexpr int kDefaultButton = 1138;
inline constexpr int kFlip0 = 1129;
inline constexpr int kFlip1 = 1130;
inline constexpr int kFlip2 = 1131;

}  // namespace tessera::control
