#pragma once
// Four bit planes over the preview grid that carry ripple fronts: one byte per column, bit r
// for row r (bits 6 and 7 lie below the grid and are never shown). Each plane moves along one
// diagonal; a front in all four spreads as a diamond, one grid step further every tick.

#include <array>
#include <cstdint>

#include "core/lighting/preview/PreviewTables.h"

namespace tessera {

class RipplePlanes {
  public:
    void clear();
    // Sets the bit in all four planes.
    void plant(int column, int bit);
    // The column's bits over all four planes.
    std::uint8_t columnUnion(int column) const {
        return static_cast<std::uint8_t>(upLeft_[column] | downLeft_[column] | upRight_[column] |
                                         downRight_[column]);
    }
    bool isSet(int row, int column) const { return (columnUnion(column) >> row & 1) != 0; }

    // Every set cell moves one row and, split off, one column along its plane's diagonal.
    void spread();
    // Rain: the down planes move one row down, the up planes one row up, no column changes.
    void fall();

  private:
    using Plane = std::array<std::uint8_t, kPreviewColumns>;
    Plane upLeft_{};
    Plane downLeft_{};
    Plane upRight_{};
    Plane downRight_{};
};

}  // namespace tessera
