#pragma once
// What each lighting-panel control shows for a given state: visibility, the skin keys the
// direction controls move to, and the picture file of every picture control. Pure functions;
// the window only presents them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// True when the effect is one the panel has controls for (1..18 and 20).
bool isKnownEffect(int effect);
// The controls governed by the visibility rule (the table's controls; the never-shown
// controls are always hidden and not listed).
const std::vector<int>& panelRuleControls();
// Whether control `id` is visible with the panel open or closed and effect n selected.
bool isPanelControlVisible(int id, bool panelOpen, int effect);

// Skin keys ("BUTTONINFO") whose x,y the direction caption and its two buttons move to.
struct DirectionLayoutKeys {
    std::string_view caption;
    std::string_view first;
    std::string_view second;
};
DirectionLayoutKeys directionLayoutKeys(int effect);

struct PicturePair {
    std::string first;   // shown on the 0xFF button (1149)
    std::string second;  // shown on the 0x00 button (1150)
};
// Left/right, up/down for effect 12, kuosan/julong for 18; 255 presses the first button.
PicturePair directionPictures(int effect, int direction);

// Slider pictures "n.bmp"; empty means the picture is left as it was.
std::optional<std::string> brightnessPicture(int brightness);
std::optional<std::string> speedPicture(int speed);
// Slider positions 0..4 (the slider's range keeps odd values at its ends).
int brightnessSliderPosition(int brightness);
int speedSliderPosition(int speed);

std::string multiColourPicture(bool on);
std::string panelSwitchPicture(bool open);
// The four swatches red, yellow, green, blue; the chosen one its selected picture.
std::array<std::string, 4> swatchPictures(int colourChoice);
// Tool buttons 1164 (paint colour) and 1165 (base colour).
std::array<std::string, 2> toolPictures(int tool);
// The four report-rate buttons: exactly the one of reportRate selected.
std::array<bool, 4> reportRateSelection(int reportRate);

// The RGB entry boxes: the number typed ("%d"), 256 or more shown as 255; empty when the
// text holds no number (the box is then left as typed).
std::optional<int> clampRgbEntry(std::string_view text);

}  // namespace tessera
