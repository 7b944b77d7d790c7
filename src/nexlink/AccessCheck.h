#pragma once
// The access value every request carries: a sum over the shared access table, chained over
// the selector, the callback's low 32 bits, the request code and the data bytes passed.

#include <cstddef>
#include <cstdint>

#include "nexlink.h"

namespace tessera::nexlink {

std::uint32_t accessSum(std::uint32_t seed, const std::uint8_t* bytes, std::size_t count);
std::uint32_t expectedAccess(const NxSelector* selector, NxNotifyProc callback, std::uint32_t code,
                             const std::uint8_t* data, std::size_t length);

}  // namespace tessera::nexlink
