#pragma once
// The part of the lighting state the on-screen preview animates. The panel copies it from the
// selected profile's lighting state before every tick.

#include "core/lighting/Colour.h"

namespace tessera {

struct PreviewInput {
    int effect = 0;
    int brightness = 0;  // carried along; the preview always shows full brightness
    int speed = 0;       // carried along; the preview runs at its fixed tick rate
    int direction = 0;   // 0xFF or 0; see each effect for its meaning
    Colour colour = 0;   // the main colour
    bool multiColour = false;
};

}  // namespace tessera
