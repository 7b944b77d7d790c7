/*
 * Builds the default record bytes and copies one profile's record out of the whole parameter
 * image, using the field offsets and the 42-byte profile stride from the header.
 */
#include "core/lighting/LightingRecord.h"

#include <algorithm>

namespace tessera {

std::array<std::uint8_t, kDefaultRecordBytes> defaultRecordBytes() {
    // Value-initialisation zeroes every byte, so only the nonzero fields are set below.
    std::array<std::uint8_t, kDefaultRecordBytes> bytes{};
    bytes[field::kEffect] = 1;
    bytes[field::kBrightness] = 2;
    bytes[field::kSpeed] = 2;
    bytes[field::kDirection] = kDirectionSecond;
    bytes[field::kMultiColour] = 0xFF;
    bytes[field::kColour] = 0xFF;
    bytes[field::kColour + 1] = 0xFF;
    bytes[field::kColour + 2] = 0xFF;
    return bytes;
}

LightingRecord recordOfProfile(const ParameterImage& image, int profile) {
    // Falling back to profile 0 keeps the copy inside the 126-byte image; profile 3 would start at
    // byte 126.
    if (profile < 0 || profile >= kProfileCount) profile = 0;
    LightingRecord record{};
    const auto start = image.begin() + parameterOffset(profile, 0);
    std::copy(start, start + kLightingRecordBytes, record.begin());
    return record;
}

}  // namespace tessera
