#pragma once
// Colours as the program carries them: red in the low byte, green in the next, blue in the third.

#include <cstdint>

namespace tessera {

using Colour = std::uint32_t;

constexpr Colour makeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
           static_cast<Colour>(blue) << 16;
}
constexpr std::uint8_t redOf(Colour c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t greenOf(Colour c) {
    return static_cast<std::uint8_t>(c >> 8 & 0xFF);
}
constexpr std::uint8_t blueOf(Colour c) {
    return static_cast<std::uint8_t>(c >> 16 & 0xFF);
}

inline constexpr Colour kWhite = makeColour(255, 255, 255);
inline constexpr Colour kRed = makeColour(255, 0, 0);

}  // namespace tessera
