#pragma once
// What each lighting control does: given the decoded state and a user action, the new state
// and the one transaction the action writes (empty: nothing is sent). The window sends the
// transaction with LightingTransaction::send and redraws from the state with the functions
// of LightingPanelView.h. The command-line tool runs the same actions.

#include <string>

#include "core/lighting/Colour.h"
#include "core/lighting/EffectTable.h"
#include "core/lighting/LightingState.h"
#include "core/lighting/LightingTransaction.h"

namespace tessera {

class LightingPanelModel {
  public:
    explicit LightingPanelModel(LightingState& state) : state_(state) {}

    // The effect list's selection: the effect at that list index, then as selectEffect.
    LightingTransaction onEffectSelected(const EffectTable& effects, int listIndex);
    // Effects 1..3, 5, 7..9, 13..15 write the effect and the multi-colour flag; 4, 6, 10..12,
    // 16..18 and 20 the effect alone; any other number writes nothing. The state takes the
    // effect in every case.
    LightingTransaction selectEffect(int effect);

    // Slider positions 0..4; moving to the value already held writes nothing.
    LightingTransaction onBrightnessSlider(int position);
    LightingTransaction onSpeedSlider(int position);  // speed = 4 - position
    // true: the 0xFF button (left, up, first ring direction); false: the 0x00 button.
    LightingTransaction onDirection(bool first);
    // A colour chosen on the main (1155) or reactive (1152) colour button: multi-colour off,
    // then the colour, in one transaction.
    LightingTransaction onMainColourChosen(Colour colour);
    LightingTransaction onReactiveColourChosen(Colour colour);
    // The multi-colour switches: 1156 flips multi-colour, 1175 flips both flags.
    LightingTransaction onMultiColourClicked();
    LightingTransaction onReactiveMultiColourClicked();
    LightingTransaction setMultiColour(bool on);
    // Swatches 0..3 (red, yellow, green, blue).
    LightingTransaction onColourChoice(int choice);
    // Report-rate buttons 0..3; the selected one may be clicked again and writes again.
    LightingTransaction onReportRate(int index);

    // The default button: effect 1 selected (its effect write), the panel's controls back to
    // their defaults, then - after the caller has restored the user modes, when the keyboard
    // supports them - the default record.
    struct DefaultRestore {
        LightingTransaction effect;
        LightingTransaction record;
    };
    DefaultRestore restoreDefaults();
    // The 35-byte default record at the start of the selected profile's record.
    static LightingTransaction defaultRecord();

    // Opening and closing the panel; the state persists in "DengCheck".
    void setPanelOpen(bool open, const std::string& lightingSettingsFile);

    const LightingState& state() const { return state_; }

  private:
    LightingTransaction colourChosen(Colour colour);

    LightingState& state_;
};

}  // namespace tessera
