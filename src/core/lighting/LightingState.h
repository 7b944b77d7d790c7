#pragma once
// The PC-side copy of the selected profile's lighting record, decoded with the clamps the
// panel relies on. Fields the keyboard sends out of range are either clamped or ignored, so
// the panel never shows a value it has no control position for.

#include "core/lighting/Colour.h"
#include "core/lighting/LightingRecord.h"

namespace tessera {

struct LightingState {
    int effect = 0;
    int brightness = 0;
    int speed = 0;      // the keyboard's value; the speed slider shows 4 - speed
    int direction = 0;  // 255 or 0 as read
    bool multiColour = false;
    // The colour of bytes 5..7 in its three copies: the main, the reactive and the third
    // (hidden) colour button.
    Colour mainColour = 0;
    Colour reactiveColour = 0;
    Colour thirdColour = 0;
    int reportRate = 0;    // 0..3
    int colourChoice = 0;  // 0..3: red, yellow, green, blue
    bool reactiveMultiColour = false;
    bool singleKeyTrigger = false;
    bool gridTrigger = false;
    Colour stoneColour = 0;
    bool stoneMultiColour = false;
    Colour ribbonColour = 0;
    bool ribbonMultiColour = false;
    bool panelOpen = false;

    // Decodes a record read from the keyboard into this state. Report rate above 3 becomes 3,
    // a colour choice above 3 becomes 0 (red); byte 18 is taken only for effect 7 and only
    // when 0 or 1, byte 19 only when 0 or 1 - otherwise those fields keep their values.
    // panelOpen is not part of the record and stays as it is.
    void decode(const LightingRecord& record);
};

}  // namespace tessera
