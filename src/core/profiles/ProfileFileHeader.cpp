/*
 * Converts the 32-byte profile file header between its fields and little-endian bytes, and works
 * out its checksum and the total size it declares. forContent sets totalSize from contentSize.
 * encode puts every field first and the checksum last, because the checksum covers the bytes
 * written before it. decode keeps the stored checksum as it was read, so a checker can compare it
 * with checksumOf.
 */
#include "core/profiles/ProfileFileHeader.h"

#include "core/macros/MacroRecord.h"
#include "core/platform/LittleEndian.h"

namespace tessera {

ProfileFileHeader ProfileFileHeader::forContent(std::uint16_t macroCount,
                                                std::uint32_t stringBytes) {
    ProfileFileHeader header;
    header.macroCount = macroCount;
    header.stringBytes = stringBytes;
    // Example: 2 macros and 100 string bytes give 32832 + 2 x 16512 + 100 = 65956.
    header.totalSize = static_cast<std::uint32_t>(header.contentSize());
    return header;
}

std::array<std::uint8_t, kProfileHeaderBytes> ProfileFileHeader::encode() const {
    std::array<std::uint8_t, kProfileHeaderBytes> bytes{};
    le::put16(&bytes[0], signature);
    le::put16(&bytes[2], headerSize);
    le::put16(&bytes[4], version);
    le::put16(&bytes[6], field6);
    le::put32(&bytes[8], totalSize);
    le::put16(&bytes[12], entryCount);
    le::put16(&bytes[14], macroCount);
    le::put32(&bytes[16], stringBytes);
    bytes[30] = flag;
    // Bytes 20..29 keep the zero they got from `bytes{}`, and they count in the sum.
    bytes[31] = checksumOf(bytes);
    return bytes;
}

ProfileFileHeader ProfileFileHeader::decode(
    std::span<const std::uint8_t, kProfileHeaderBytes> bytes) {
    ProfileFileHeader header;
    header.signature = le::u16(&bytes[0]);
    header.headerSize = le::u16(&bytes[2]);
    header.version = le::u16(&bytes[4]);
    header.field6 = le::u16(&bytes[6]);
    header.totalSize = le::u32(&bytes[8]);
    header.entryCount = le::u16(&bytes[12]);
    header.macroCount = le::u16(&bytes[14]);
    header.stringBytes = le::u32(&bytes[16]);
    header.flag = bytes[30];
    // Not verified here; judging it is left to the caller.
    header.checksum = bytes[31];
    return header;
}

std::uint8_t ProfileFileHeader::checksumOf(
    std::span<const std::uint8_t, kProfileHeaderBytes> bytes) {
    unsigned sum = 0;
    // `i + 1 < 32` stops at byte 30, so the checksum byte is not part of its own sum; the cast
    // keeps the sum modulo 256.
    for (std::size_t i = 0; i + 1 < kProfileHeaderBytes; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

std::uint64_t ProfileFileHeader::contentSize() const {
    // The uint64_t operand widens the sum, so a large stringBytes added to 100 x 16512 cannot wrap
    // at 32 bits.
    return kProfileImageBytes + std::uint64_t{macroCount} * kMacroRecordBytes + stringBytes;
}

}  // namespace tessera
