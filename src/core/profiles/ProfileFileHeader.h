#pragma once
// The two 32-byte headers at the start of a profile file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessera {

inline constexpr std::size_t kProfileHeaderBytes = 32;
inline constexpr std::size_t kKeyTableHeaderBytes = 32;
// Both headers and the 2048 key entries: the smallest valid file.
inline constexpr std::size_t kProfileImageBytes = 32832;

using KeyTableHeaderBytes = std::array<std::uint8_t, kKeyTableHeaderBytes>;

// Written with these fixed values and never checked: tag, size of this header plus the
// key entries (32800), 4 blocks of 512 entries, and three constants.
inline constexpr KeyTableHeaderBytes KeyTableHeader = {
    0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x45, 0x0C, 0x04, 0x50, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

struct ProfileFileHeader {
    static constexpr std::uint16_t kSignature = 0x4446;  // "FD"
    static constexpr std::uint16_t kVersion = 3;
    static constexpr std::uint16_t kEntryCount = 2048;

    std::uint16_t signature = kSignature;
    std::uint16_t headerSize = kProfileHeaderBytes;
    std::uint16_t version = kVersion;
    std::uint16_t field6 = 1;
    std::uint32_t totalSize = kProfileImageBytes;  // image + macro records + string area
    std::uint16_t entryCount = kEntryCount;
    std::uint16_t macroCount = 0;
    std::uint32_t stringBytes = 0;
    std::uint8_t flag = 0;      // written 0; a reader accepts 0 or 1
    std::uint8_t checksum = 0;  // as read; encode() writes the computed one

    // The header a writer puts in front of `macroCount` records and a string area.
    static ProfileFileHeader forContent(std::uint16_t macroCount, std::uint32_t stringBytes);
    // Bytes 20..29 are written 0; byte 31 is the checksum of bytes 0..30.
    std::array<std::uint8_t, kProfileHeaderBytes> encode() const;
    static ProfileFileHeader decode(std::span<const std::uint8_t, kProfileHeaderBytes> bytes);
    // The 8-bit sum of bytes 0..30.
    static std::uint8_t checksumOf(std::span<const std::uint8_t, kProfileHeaderBytes> bytes);
    // image + count x 16512 + stringBytes, without 32-bit wrap-around.
    std::uint64_t contentSize() const;
};

}  // namespace tessera
