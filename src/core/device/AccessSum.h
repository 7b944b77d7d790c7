#pragma once
// The access value every library request carries: the seed plus the table value of every
// byte of the selector, the callback, the request code and the data, wrapping at 32 bits.

#include <array>
#include <cstddef>
#include <cstdint>

#include "nexlink.h"

namespace tessera {

using SelectorBytes = std::array<std::uint8_t, 16>;

// The selector's 16 bytes as the library sees them (little-endian).
SelectorBytes selectorBytes(const NxSelector& selector);

std::uint32_t accessSum(std::uint32_t seed, const std::uint8_t* bytes, std::size_t count);

// The chain over one request: selector, callback (low 32 bits of its address, 0 for none),
// request code (0 for none), then the data.
std::uint32_t requestAccess(const NxSelector& selector, NxNotifyProc callback, std::uint32_t code,
                            const std::uint8_t* data, std::size_t length);

}  // namespace tessera
