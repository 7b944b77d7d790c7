/*
 * Maps each lighting-panel action onto the LightingState and builds the parameter writes it needs.
 * The state is held by reference, so the caller's state changes directly. Each method updates the
 * state and returns the transaction, and sending is left to the caller.
 */
#include "core/lighting/LightingPanelModel.h"

#include <algorithm>

#include "core/lighting/LightingPanelSwitch.h"

namespace tessera {

namespace {

constexpr int kEffectsWithColourFlag[] = {1, 2, 3, 5, 7, 8, 9, 13, 14, 15};
constexpr int kEffectsAlone[] = {4, 6, 10, 11, 12, 16, 17, 18, kUserDefinedEffect};

template <std::size_t N>
bool isOneOf(const int (&values)[N], int value) {
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// Keeps the low 8 bits, so the direction 0xFF goes out as 255.
std::uint8_t byteOf(int value) {
    return static_cast<std::uint8_t>(value);
}
std::uint8_t flagByte(bool on) {
    return on ? 1 : 0;
}

}  // namespace

LightingTransaction LightingPanelModel::onEffectSelected(const EffectTable& effects,
                                                         int listIndex) {
    return selectEffect(effects.effectAt(listIndex));
}

LightingTransaction LightingPanelModel::selectEffect(int effect) {
    LightingTransaction transaction;
    if (isOneOf(kEffectsWithColourFlag, effect)) {
        transaction.param(field::kEffect, {byteOf(effect)})
            .param(field::kMultiColour, {flagByte(state_.multiColour)});
    } else if (isOneOf(kEffectsAlone, effect)) {
        transaction.param(field::kEffect, {byteOf(effect)});
    }
    // The state takes the effect even when nothing is written: a list index past the end gives
    // effect 0, which is stored but not sent.
    state_.effect = effect;
    return transaction;
}

LightingTransaction LightingPanelModel::onBrightnessSlider(int position) {
    LightingTransaction transaction;
    // Out-of-range and unchanged positions return an empty transaction and leave the state as it
    // is.
    if (position < 0 || position > 4 || position == state_.brightness) return transaction;
    state_.brightness = position;
    return transaction.param(field::kBrightness, {byteOf(position)});
}

LightingTransaction LightingPanelModel::onSpeedSlider(int position) {
    LightingTransaction transaction;
    // The slider runs against speed: position 0 gives speed 4, and position 4 gives speed 0.
    const int speed = 4 - position;
    if (position < 0 || position > 4 || speed == state_.speed) return transaction;
    state_.speed = speed;
    return transaction.param(field::kSpeed, {byteOf(speed)});
}

LightingTransaction LightingPanelModel::onDirection(bool first) {
    // Always writes, even when the direction is unchanged.
    state_.direction = first ? kDirectionFirst : kDirectionSecond;
    return LightingTransaction().param(field::kDirection, {byteOf(state_.direction)});
}

// Main and reactive colours both take the chosen colour, whichever button was used, and
// multi-colour goes off ahead of the colour in the same transaction.
LightingTransaction LightingPanelModel::colourChosen(Colour colour) {
    state_.multiColour = false;
    state_.mainColour = colour;
    state_.reactiveColour = colour;
    return LightingTransaction()
        .param(field::kMultiColour, {0})
        .param(field::kColour, {redOf(colour), greenOf(colour), blueOf(colour)});
}

LightingTransaction LightingPanelModel::onMainColourChosen(Colour colour) {
    return colourChosen(colour);
}

LightingTransaction LightingPanelModel::onReactiveColourChosen(Colour colour) {
    // Only the reactive button also clears the reactive multi-colour flag.
    state_.reactiveMultiColour = false;
    return colourChosen(colour);
}

LightingTransaction LightingPanelModel::onMultiColourClicked() {
    return setMultiColour(!state_.multiColour);
}

LightingTransaction LightingPanelModel::onReactiveMultiColourClicked() {
    // Each flag flips from its own value, so they can differ: reactive true and multi false become
    // false and true.
    state_.reactiveMultiColour = !state_.reactiveMultiColour;
    return setMultiColour(!state_.multiColour);
}

LightingTransaction LightingPanelModel::setMultiColour(bool on) {
    state_.multiColour = on;
    return LightingTransaction().param(field::kMultiColour, {flagByte(on)});
}

LightingTransaction LightingPanelModel::onColourChoice(int choice) {
    // Values outside 0..3 return nothing and leave the state unchanged.
    if (choice < 0 || choice > 3) return {};
    state_.colourChoice = choice;
    return LightingTransaction().param(field::kColourChoice, {byteOf(choice)});
}

LightingTransaction LightingPanelModel::onReportRate(int index) {
    if (index < 0 || index > 3) return {};
    state_.reportRate = index;
    return LightingTransaction().param(field::kReportRate, {byteOf(index)});
}

LightingPanelModel::DefaultRestore LightingPanelModel::restoreDefaults() {
    DefaultRestore restore;
    // The effect write carries the multi-colour flag as it stood before the reset below, because
    // multiColour is set true only afterwards.
    restore.effect = selectEffect(1);
    state_.brightness = 2;
    state_.direction = kDirectionSecond;
    state_.speed = 2;
    state_.mainColour = kWhite;
    state_.reactiveColour = kWhite;
    state_.thirdColour = kRed;
    state_.multiColour = true;
    state_.reactiveMultiColour = true;
    state_.stoneColour = kWhite;
    state_.stoneMultiColour = true;
    state_.ribbonColour = kWhite;
    state_.ribbonMultiColour = true;
    state_.reportRate = 0;
    restore.record = defaultRecord();
    return restore;
}

LightingTransaction LightingPanelModel::defaultRecord() {
    const auto bytes = defaultRecordBytes();
    // The whole default byte run goes out as one parameter write starting at the effect field.
    return LightingTransaction().param(field::kEffect,
                                       std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void LightingPanelModel::setPanelOpen(bool open, const std::string& lightingSettingsFile) {
    state_.panelOpen = open;
    writePanelSwitch(lightingSettingsFile, open);
}

}  // namespace tessera
