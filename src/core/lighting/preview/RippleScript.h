#pragma once
// Effect 14's little show, one act step per tick: a bar sweeps across the keyboard, pairs of
// keys close in on P, a ripple starts at P, and once the ripple has reached the left Ctrl key
// and that key has gone dark, the show starts over.

#include <cstdint>

#include "core/lighting/preview/KeyLevels.h"
#include "core/lighting/preview/RipplePlanes.h"

namespace tessera {

class RippleScript {
  public:
    void reset();
    // Runs before the ripple engine lights the keys the planes cover.
    void step(RipplePlanes& planes, KeyLevels& levels);

  private:
    enum class Act { Sweep, Pairs, Source, Spread, Settle };

    void lightKey(KeyLevels& levels, std::uint8_t slot);

    Act act_ = Act::Sweep;
    int actStep_ = 0;
    std::uint8_t colourIndex_ = 0;
};

}  // namespace tessera
