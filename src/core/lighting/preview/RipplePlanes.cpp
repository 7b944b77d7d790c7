#include "core/lighting/preview/RipplePlanes.h"

namespace tessera {

namespace {

std::uint8_t up(std::uint8_t bits) {
    return static_cast<std::uint8_t>(bits >> 1);
}
std::uint8_t down(std::uint8_t bits) {
    return static_cast<std::uint8_t>(bits << 1);
}

}  // namespace

void RipplePlanes::clear() {
    upLeft_.fill(0);
    downLeft_.fill(0);
    upRight_.fill(0);
    downRight_.fill(0);
}

void RipplePlanes::plant(int column, int bit) {
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    upLeft_[column] |= mask;
    downLeft_[column] |= mask;
    upRight_[column] |= mask;
    downRight_[column] |= mask;
}

void RipplePlanes::spread() {
    // New values from old: the left planes take from column j + 1, so walk upwards; the right
    // planes take from column j - 1, so walk downwards. Nothing enters from outside the grid.
    for (int j = 0; j < kPreviewColumns; ++j) {
        const bool last = j + 1 == kPreviewColumns;
        upLeft_[j] = static_cast<std::uint8_t>(up(upLeft_[j]) | (last ? 0 : upLeft_[j + 1]));
        downLeft_[j] =
            static_cast<std::uint8_t>(down(downLeft_[j]) | (last ? 0 : downLeft_[j + 1]));
    }
    for (int j = kPreviewColumns - 1; j >= 0; --j) {
        upRight_[j] = static_cast<std::uint8_t>(up(upRight_[j]) | (j == 0 ? 0 : upRight_[j - 1]));
        downRight_[j] =
            static_cast<std::uint8_t>(down(downRight_[j]) | (j == 0 ? 0 : downRight_[j - 1]));
    }
}

void RipplePlanes::fall() {
    for (int j = 0; j < kPreviewColumns; ++j) {
        upLeft_[j] = up(upLeft_[j]);
        upRight_[j] = up(upRight_[j]);
        downLeft_[j] = down(downLeft_[j]);
        downRight_[j] = down(downRight_[j]);
    }
}

}  // namespace tessera
