/*
 * Computes a 32-bit sum by adding one table entry per byte with unsigned wraparound. The sum is
 * chained through the selector's raw bytes, then the callback pointer's low 32 bits and the
 * request code, both little-endian, then the optional data.
 */
#include "AccessCheck.h"

#include <cstring>

namespace tessera::nexlink {
namespace {

void appendLe32(std::uint8_t (&out)[4], std::uint32_t value) {
    // Byte 0 is the lowest: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint32_t accessSum(std::uint32_t seed, const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = seed;
    for (std::size_t i = 0; i < count; ++i) sum += NX_ACCESS_TABLE_ENTRY(bytes[i]);
    return sum;
}

std::uint32_t expectedAccess(const NxSelector* selector, NxNotifyProc callback, std::uint32_t code,
                             const std::uint8_t* data, std::size_t length) {
    std::uint8_t selectorBytes[sizeof(NxSelector)];
    // The selector is copied byte for byte, including any padding, so the sum depends on its exact
    // memory layout.
    std::memcpy(selectorBytes, selector, sizeof(NxSelector));
    std::uint32_t sum = accessSum(NX_ACCESS_SEED, selectorBytes, sizeof(selectorBytes));
    std::uint8_t word[4];
    appendLe32(word, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback)));
    sum = accessSum(sum, word, 4);
    appendLe32(word, code);
    sum = accessSum(sum, word, 4);
    // Null data adds nothing, whatever length says.
    if (data) sum = accessSum(sum, data, length);
    return sum;
}

}  // namespace tessera::nexlink
