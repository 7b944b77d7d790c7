#pragma once
// The keyboard's 44-byte information block: bytes 0..7 kept as they are, firmware version
// (8..9, little-endian), active on-board profile (10), macro area size in 128-byte units (11)
// and the effects the keyboard offers (12..43, 0 = empty slot).

#include <cstdint>
#include <vector>

#include "core/device/Commands.h"

namespace tessera {

struct InfoBlock {
    InfoBlockBytes bytes{};

    std::uint16_t firmwareVersion() const;
    int activeProfile() const { return bytes[10]; }
    void setActiveProfile(std::uint8_t profile) { bytes[10] = profile; }
    std::uint32_t macroCapacity() const { return std::uint32_t{bytes[11]} * 128u; }
    // The non-zero effect numbers in slot order.
    std::vector<int> effects() const;
};

}  // namespace tessera
