#pragma once
// What each lighting-panel control shows for a given state: visibility, the skin keys the
// direction controls move to, and the picture file of every picture control. Pure functions;
// the window only presents them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lighting/Colour.h"

namespace tessera {

class EffectTable;
struct LightingState;

// True when the effect is one the panel has controls for (1..18 and 20).
bool isKnownEffect(int effect);
// The controls governed by the visibility rule (the table's controls; the never-shown
// controls are always hidden and not listed).
const std::vector<int>& panelRuleControls();
// Whether control `id` is visible with the panel open or closed and effect n selected.
bool isPanelControlVisible(int id, bool panelOpen, int effect);
// The rule's controls that are visible, in panelRuleControls() order.
std::vector<int> visibleControls(bool panelOpen, int effect);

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

// The RGB entry boxes: the number typed ("%d"), 256 or more shown as 255 and a negative
// number as 0; empty when the text holds no number (the box is then left as typed).
std::optional<int> clampRgbEntry(std::string_view text);

// Everything the panel refresh sets from the decoded state and the keyboard's effect list.
struct LightingPanelPresentation {
    std::vector<int> effects;  // the effect list's entries, in order
    // The list index to select (-1: none); empty for an unknown effect (selection unchanged).
    std::optional<int> effectSelection;
    std::array<bool, 4> reportRates{};
    int brightnessPosition = 0;
    std::optional<std::string> brightnessPicture;  // empty: left as it was
    int speedPosition = 0;
    std::optional<std::string> speedPicture;
    Colour mainColour = 0;           // 1155
    Colour reactiveColour = 0;       // 1152
    std::string multiColourPicture;  // 1156 and 1175
    std::array<std::string, 4> swatches;
    PicturePair directionPictures;
    DirectionLayoutKeys directionLayout;
    std::string panelSwitchPicture;
    std::vector<int> visibleControls;
    bool paintKeysFromPage = false;  // panel open on the user-defined effect
};
LightingPanelPresentation presentPanel(const LightingState& state, const EffectTable& effects);

}  // namespace tessera
