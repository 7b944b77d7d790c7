#pragma once
// Per-key brightness of the effects that light keys and let them fade (10, 13..16): a level
// 0..255 and a colour index per preview slot.

#include <array>
#include <cstdint>

#include "core/lighting/preview/PreviewTables.h"

namespace tessera {

enum class FadeSchedule {
    Standard,  // 255 fades to 0 in 32 ticks
    Quick,     // effect 14: 27 ticks
};

class KeyLevels {
  public:
    explicit KeyLevels(FadeSchedule schedule) : schedule_(schedule) {}

    void clear();
    void light(int slot) { levels_[slot] = 255; }
    void light(int slot, std::uint8_t colourIndex) {
        levels_[slot] = 255;
        colourIndices_[slot] = colourIndex;
    }
    // One step of the fade schedule; returns the new level.
    std::uint8_t fade(int slot);

    std::uint8_t level(int slot) const { return levels_[slot]; }
    std::uint8_t colourIndex(int slot) const { return colourIndices_[slot]; }

  private:
    FadeSchedule schedule_;
    std::array<std::uint8_t, kPreviewSlots> levels_{};
    std::array<std::uint8_t, kPreviewSlots> colourIndices_{};
};

}  // namespace tessera
