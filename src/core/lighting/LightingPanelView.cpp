/*
 * Turns a decoded LightingState and the keyboard's effect list into a LightingPanelPresentation
 * through small pure mappers, one per control group. Visibility comes from one static table of
 * control groups, each paired with the effects that show it. panelRuleControls flattens that table
 * once, and visibleControls filters the flattened list through isPanelControlVisible. presentPanel
 * calls every mapper in turn and keeps no state between calls.
 */
#include "core/lighting/LightingPanelView.h"

#include <algorithm>
#include <initializer_list>

#include "core/keys/ControlIds.h"
#include "core/lighting/EffectTable.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingState.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {

// One row of the visibility rule: each control in controls is shown exactly when the selected
// effect is in effects.
struct VisibilityRow {
    std::vector<int> controls;
    std::vector<int> effects;
};

const std::vector<VisibilityRow>& visibilityTable() {
    using namespace control;
    // Built once on first use. A control listed in two rows would follow only the first row, since
    // isPanelControlVisible stops at the first row that lists it.
    static const std::vector<VisibilityRow> table = {
        {{kEffectList, kBrightnessLabel, kBrightnessSlider},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}},
        {{kSpeedLabel, kSpeedSlider}, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{kDirectionLabel, kDirectionButtonFirst, kDirectionButtonSecond}, {1, 2, 3, 12, 18}},
        {{kMainColourLabel, kMainColour, kMultiColourLabel, kMultiColour},
         {1, 2, 3, 5, 7, 8, 9, 10, 13, 14, 15}},
        {{kReactiveColourLabel, kReactiveColour, kReactiveMultiColour, kReactiveMultiColourLabel},
         {6, 16}},
        {{kSwatchRed, kSwatchRed + 1, kSwatchRed + 2, kSwatchRed + 3}, {17}},
        {{kPaintColourLabel, kPaintColour, kBaseColourLabel, kBaseColour, kToolLabel, kToolPaint,
          kToolBase, kUserModeList},
         {kUserDefinedEffect}},
    };
    return table;
}

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string numberedPicture(int n) {
    return std::to_string(n) + ".bmp";
}

}  // namespace

bool isKnownEffect(int effect) {
    return (effect >= 1 && effect <= 18) || effect == kUserDefinedEffect;
}

const std::vector<int>& panelRuleControls() {
    // Concatenates the rows in table order, so the effect list, the brightness label and the
    // brightness slider come first. The result is computed once and shared by reference.
    static const std::vector<int> controls = [] {
        std::vector<int> all;
        for (const VisibilityRow& row : visibilityTable()) {
            all.insert(all.end(), row.controls.begin(), row.controls.end());
        }
        return all;
    }();
    return controls;
}

bool isPanelControlVisible(int id, bool panelOpen, int effect) {
    // A closed panel hides every rule control whatever the effect. An id that appears in no row is
    // hidden as well.
    if (!panelOpen) return false;
    for (const VisibilityRow& row : visibilityTable()) {
        if (contains(row.controls, id)) return contains(row.effects, effect);
    }
    return false;
}

std::vector<int> visibleControls(bool panelOpen, int effect) {
    std::vector<int> visible;
    // Keeps the panelRuleControls order. For example, effect 17 with the panel open yields the
    // effect list, the brightness label and the brightness slider, then the four swatch ids,
    // because 17 appears in no other row.
    for (int id : panelRuleControls()) {
        if (isPanelControlVisible(id, panelOpen, effect)) visible.push_back(id);
    }
    return visible;
}

DirectionLayoutKeys directionLayoutKeys(int effect) {
    // Effects 1..3 and effect 12 have their own skin positions. Every other effect, unknown ones
    // included, uses the plain keys.
    if (effect >= 1 && effect <= 3) {
        return {"CONTROL_BLFXStatic2", "CONTROL_BLFXLStaPic2", "CONTROL_BLFXRStaPic2"};
    }
    if (effect == 12) {
        return {"CONTROL_BLFXStatic3", "CONTROL_BLFXLStaPic3", "CONTROL_BLFXRStaPic3"};
    }
    return {"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic"};
}

PicturePair directionPictures(int effect, int direction) {
    // Any direction other than kDirectionFirst counts as the second button being pressed.
    const bool firstPressed = direction == kDirectionFirst;
    if (effect == 18) {
        return {firstPressed ? "kuosandown.bmp" : "kuosan.bmp",
                firstPressed ? "julong.bmp" : "julongdown.bmp"};
    }
    // Effect 12 uses up/down where other effects use left/right. For example, effect 12 with 0xFF
    // gives updown.bmp and downup.bmp, and effect 1 with 0 gives leftup.bmp and rightdown.bmp.
    const std::string first = effect == 12 ? "up" : "left";
    const std::string second = effect == 12 ? "down" : "right";
    return {first + (firstPressed ? "down" : "up") + ".bmp",
            second + (firstPressed ? "up" : "down") + ".bmp"};
}

std::optional<std::string> brightnessPicture(int brightness) {
    // Values outside 0..25 leave the picture unchanged. Values inside that range map to the
    // picture with the same number.
    if (brightness < 0 || brightness > 25) return std::nullopt;
    return numberedPicture(brightness);
}

std::optional<std::string> speedPicture(int speed) {
    // Values above 4 only come from the keyboard; these are the pictures they have always had.
    static constexpr int kAboveFour[] = {10, 16, 18, 17, 16};  // speeds 5..9
    // Three bands: speeds 0..4 count down from 9 (speed 2 gives 7.bmp), speeds 5..9 come from
    // kAboveFour (speed 6 gives 16.bmp), and speeds 10..25 count down from 25 (speed 10 gives
    // 15.bmp).
    if (speed < 0 || speed > 25) return std::nullopt;
    if (speed <= 4) return numberedPicture(9 - speed);
    if (speed <= 9) return numberedPicture(kAboveFour[speed - 5]);
    return numberedPicture(25 - speed);
}

int brightnessSliderPosition(int brightness) {
    // Values past either end snap to that end; for example, brightness 9 sits at position 4.
    return std::clamp(brightness, 0, 4);
}
int speedSliderPosition(int speed) {
    // The scale is reversed: speed 0 is position 4, speed 4 is position 0, and any speed above 4
    // pins to position 0.
    return std::clamp(4 - speed, 0, 4);
}

std::string multiColourPicture(bool on) {
    return on ? "sjsdown.bmp" : "sjsup.bmp";
}
std::string panelSwitchPicture(bool open) {
    return open ? "dengdown.bmp" : "dengup.bmp";
}

std::array<std::string, 4> swatchPictures(int colourChoice) {
    static constexpr std::string_view kNames[] = {"hong", "huang", "lv", "lan"};
    // An out-of-range choice highlights the first swatch, the same fallback LightingState::decode
    // applies.
    if (colourChoice < 0 || colourChoice > 3) colourChoice = 0;
    std::array<std::string, 4> pictures;
    for (int i = 0; i < 4; ++i) {
        // Only the chosen index gets the "ok.bmp" suffix; every other swatch gets plain ".bmp".
        pictures[i] = std::string(kNames[i]) + (i == colourChoice ? "ok.bmp" : ".bmp");
    }
    return pictures;
}

std::array<std::string, 2> toolPictures(int tool) {
    // A tool other than 0 or 1 shows both buttons up.
    return {tool == 0 ? "user1down.bmp" : "user1up.bmp",
            tool == 1 ? "user2down.bmp" : "user2up.bmp"};
}

std::array<bool, 4> reportRateSelection(int reportRate) {
    // Clamping guarantees that exactly one button is selected, even for a negative or large rate.
    const int selected = std::clamp(reportRate, 0, 3);
    return {selected == 0, selected == 1, selected == 2, selected == 3};
}

std::optional<int> clampRgbEntry(std::string_view text) {
    const std::optional<int> number = parseLeadingInt(text);
    if (!number) return std::nullopt;
    // Only a parsed number is clamped; for example, 300 becomes 255 and -5 becomes 0.
    return std::clamp(*number, 0, 255);
}

LightingPanelPresentation presentPanel(const LightingState& state, const EffectTable& effects) {
    LightingPanelPresentation view;
    view.effects = effects.effects();
    // For an unknown effect, effectSelection stays empty so the list keeps its current selection.
    // A known effect takes whatever index the effect table reports.
    if (isKnownEffect(state.effect)) view.effectSelection = effects.effectListIndex(state.effect);
    view.reportRates = reportRateSelection(state.reportRate);
    view.brightnessPosition = brightnessSliderPosition(state.brightness);
    view.brightnessPicture = brightnessPicture(state.brightness);
    view.speedPosition = speedSliderPosition(state.speed);
    view.speedPicture = speedPicture(state.speed);
    view.mainColour = state.mainColour;
    view.reactiveColour = state.reactiveColour;
    view.multiColourPicture = multiColourPicture(state.multiColour);
    view.swatches = swatchPictures(state.colourChoice);
    view.directionPictures = directionPictures(state.effect, state.direction);
    view.directionLayout = directionLayoutKeys(state.effect);
    view.panelSwitchPicture = panelSwitchPicture(state.panelOpen);
    // Visibility and the paint-from-page flag both depend on panelOpen. A closed panel therefore
    // shows none of the rule controls and never paints keys.
    view.visibleControls = visibleControls(state.panelOpen, state.effect);
    view.paintKeysFromPage = state.panelOpen && state.effect == kUserDefinedEffect;
    return view;
}

}  // namespace tessera
