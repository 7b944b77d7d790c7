#pragma once
// The on-screen keyboard's animation of the selected lighting effect, computed on the PC alone:
// the main window runs previewTick every 50 ms while the lighting panel is open and paints the
// key buttons with keyColours(). Nothing here talks to the keyboard or changes the lighting.
//
// Main window thread only. Allocation-free after construction.

#include <array>
#include <cstdint>

#include "core/lighting/Colour.h"
#include "core/lighting/preview/KeyLevels.h"
#include "core/lighting/preview/PreviewInput.h"
#include "core/lighting/preview/PreviewTables.h"
#include "core/lighting/preview/RipplePlanes.h"
#include "core/lighting/preview/RippleScript.h"

namespace tessera {

// What a tick asks of the key buttons.
enum class PreviewPaint {
    Colours,  // show keyColours()
    Clear,    // the effect has no preview: every key button without colour
    Keep,     // effect 20: the buttons keep the per-key colours painted from the colour page
};

struct PreviewKeyColour {
    int controlId = 0;
    Colour colour = 0;
};

class EffectPreview {
  public:
    // The 105 key buttons in key-button-table order, then Fn.
    static constexpr int kPaintedButtons = kKeyButtons + 1;

    EffectPreview();

    PreviewPaint previewTick(const PreviewInput& input);
    // The effect changed: the next tick starts the preview afresh. The running counters of
    // effects 1..5, 10, 11 and 12 carry on where they were.
    void restartPreview() { initialised_ = false; }

    const std::array<PreviewKeyColour, kPaintedButtons>& keyColours() const { return keyColours_; }

  private:
    void initialise();
    bool stepEffect(const PreviewInput& input);
    void stepRipple(int effect, const PreviewInput& input);
    void stepTwinkle(const PreviewInput& input);
    std::uint8_t randomColourIndex();

    std::array<Colour, kPreviewSlots> slotColours_{};
    std::array<PreviewKeyColour, kPaintedButtons> keyColours_{};
    std::array<int, 19> counters_{};                     // by effect number
    std::array<std::uint8_t, kKeyButtons> keyPhases_{};  // effect 11, by spiral index
    KeyLevels levels13_{FadeSchedule::Standard};
    KeyLevels levels14_{FadeSchedule::Quick};
    KeyLevels levels16_{FadeSchedule::Standard};
    KeyLevels levelsOther_{FadeSchedule::Standard};
    RipplePlanes planes13_;
    RipplePlanes planes14_;
    RipplePlanes planes15_;
    RipplePlanes planes16_;
    RippleScript script14_;
    std::uint32_t randomState_ = 0x2545F491u;
    bool initialised_ = false;
};

}  // namespace tessera
