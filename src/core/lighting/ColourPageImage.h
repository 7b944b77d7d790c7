#pragma once
// The per-key colours of the three on-board profiles as the program keeps them: one page of
// 126 slots x 3 bytes (red, green, blue) per profile, the slot being the key's matrix
// position. The keyboard's page p starts at p x 512; slots from 126 on carry no key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/lighting/Colour.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingTransaction.h"

namespace tessera {

inline constexpr int kColourSlots = 126;
inline constexpr std::size_t kColourPageBytes = kColourSlots * 3;
inline constexpr std::size_t kColourPageImageBytes = kColourPageBytes * kProfileCount;
inline constexpr int kColourChunkSlots = 18;  // 54 bytes per report
inline constexpr int kColourChunks = 8;       // the last carries slots 126..143, all zero

class ColourPageImage {
  public:
    // 0 (black) for a profile or slot out of range.
    Colour colourAt(int profile, int slot) const;
    // Ignored for a profile or slot out of range.
    void setColour(int profile, int slot, Colour colour);
    std::span<const std::uint8_t, kColourPageBytes> page(int profile) const;

    // The whole page of `profile`: eight 54-byte writes at slots 0, 18, ..., 126.
    LightingTransaction uploadTransaction(int profile) const;

  private:
    std::array<std::uint8_t, kColourPageImageBytes> bytes_{};
};

// One key's colour: 3 bytes at its slot.
LightingTransaction keyColourTransaction(int slot, Colour colour);

}  // namespace tessera
