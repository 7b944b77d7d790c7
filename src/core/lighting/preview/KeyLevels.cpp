/*
 * Fades one key's brightness by a step that shrinks as the level drops; the step is larger at high
 * levels under the quick schedule.
 */
#include "core/lighting/preview/KeyLevels.h"

namespace tessera {

void KeyLevels::clear() {
    levels_.fill(0);
    colourIndices_.fill(0);
}

std::uint8_t KeyLevels::fade(int slot) {
    const int level = levels_[slot];
    const bool quick = schedule_ == FadeSchedule::Quick;
    int step = 0;
    // Each band's lower bound is at least its step, so a level never goes below 0, and 0 stays 0.
    if (level >= 128) {
        step = quick ? 30 : 20;
    } else if (level >= 64) {
        step = quick ? 20 : 16;
    } else if (level >= 32) {
        step = 10;
    } else if (level >= 17) {
        step = 5;
    } else if (level >= 1) {
        step = 1;
    }
    levels_[slot] = static_cast<std::uint8_t>(level - step);
    return levels_[slot];
}

}  // namespace tessera
