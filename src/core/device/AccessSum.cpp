/*
 * Computes the access value as an additive byte sum. A table built at compile time from
 * NX_ACCESS_TABLE_ENTRY maps each byte to a value, and accessSum adds those values to a running
 * 32-bit total. requestAccess turns the selector, callback and request code into little-endian
 * bytes. It then chains accessSum over them and the data in that order, with each call's result
 * seeding the next.
 */
#include "core/device/AccessSum.h"

#include <array>

#include "core/platform/LittleEndian.h"

namespace tessera {

namespace {

constexpr std::array<std::uint8_t, 256> makeAccessTable() {
    std::array<std::uint8_t, 256> table{};
    // The whole table is evaluated at compile time, because kAccessTable is constexpr.
    for (std::uint32_t i = 0; i < 256; ++i) table[i] = NX_ACCESS_TABLE_ENTRY(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> kAccessTable = makeAccessTable();

std::array<std::uint8_t, 4> littleEndian32(std::uint32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    le::put32(bytes.data(), value);
    return bytes;
}

}  // namespace

SelectorBytes selectorBytes(const NxSelector& selector) {
    SelectorBytes bytes{};
    // The field order and widths give the 16-byte layout: 4 + 2 + 2 + 2 + 2 + 4.
    le::put32(&bytes[0], selector.matchMask);
    le::put16(&bytes[4], selector.vendorId);
    le::put16(&bytes[6], selector.productId);
    le::put16(&bytes[8], selector.usagePage);
    le::put16(&bytes[10], selector.usage);
    le::put32(&bytes[12], selector.reserved);
    return bytes;
}

std::uint32_t accessSum(std::uint32_t seed, const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = seed;
    // Unsigned addition wraps modulo 2^32 and is order-independent, so only which bytes are
    // included changes the sum, not their order.
    for (std::size_t i = 0; i < count; ++i) sum += kAccessTable[bytes[i]];
    return sum;
}

std::uint32_t requestAccess(const NxSelector& selector, NxNotifyProc callback, std::uint32_t code,
                            const std::uint8_t* data, std::size_t length) {
    const SelectorBytes selectorData = selectorBytes(selector);
    // The callback enters the chain as the low 32 bits of its address.
    const auto callbackValue =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback) & 0xFFFFFFFFu);
    const auto callbackData = littleEndian32(callbackValue);
    const auto codeData = littleEndian32(code);

    // With length 0 the last call adds nothing and never reads data.
    std::uint32_t sum = accessSum(NX_ACCESS_SEED, selectorData.data(), selectorData.size());
    sum = accessSum(sum, callbackData.data(), callbackData.size());
    sum = accessSum(sum, codeData.data(), codeData.size());
    return accessSum(sum, data, length);
}

}  // namespace tessera
