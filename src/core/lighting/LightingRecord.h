#pragma once
// The keyboard's parameter area: one 42-byte lighting record per on-board profile, the record
// of profile p at p x 42. Field offsets are relative to the start of a record.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessera {

inline constexpr int kProfileCount = 3;
inline constexpr std::size_t kLightingRecordBytes = 42;
inline constexpr std::size_t kParameterImageBytes = kLightingRecordBytes * kProfileCount;
inline constexpr std::size_t kDefaultRecordBytes = 35;

using LightingRecord = std::array<std::uint8_t, kLightingRecordBytes>;
using ParameterImage = std::array<std::uint8_t, kParameterImageBytes>;

namespace field {
inline constexpr int kEffect = 0;
inline constexpr int kBrightness = 1;
inline constexpr int kSpeed = 2;
inline constexpr int kDirection = 3;
inline constexpr int kMultiColour = 4;
inline constexpr int kColour = 5;  // red, green, blue
inline constexpr int kReportRate = 15;
inline constexpr int kColourChoice = 17;
inline constexpr int kReactiveMultiColour = 18;
inline constexpr int kTrigger = 19;
inline constexpr int kStoneColour = 25;
inline constexpr int kStoneMultiColour = 28;
inline constexpr int kRibbonColour = 30;
inline constexpr int kRibbonMultiColour = 33;
}  // namespace field

inline constexpr std::uint8_t kDirectionFirst = 0xFF;  // left, up, or the first ring direction
inline constexpr std::uint8_t kDirectionSecond = 0x00;
inline constexpr int kUserDefinedEffect = 20;

// Where field f of profile p lives in the parameter area.
constexpr int parameterOffset(int profile, int fieldOffset) {
    return profile * static_cast<int>(kLightingRecordBytes) + fieldOffset;
}

// The record written by "default": effect 1, brightness 2, speed 2, direction 0, multi-colour on,
// white, and zeros up to byte 34. Bytes 35..41 are never written by it.
std::array<std::uint8_t, kDefaultRecordBytes> defaultRecordBytes();

// The record of one profile out of the parameter image; profiles outside 0..2 give profile 0.
LightingRecord recordOfProfile(const ParameterImage& image, int profile);

}  // namespace tessera
