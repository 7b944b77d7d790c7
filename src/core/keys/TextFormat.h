#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessera {

// A language text used as a format with one unsigned integer: the first integer conversion
// ("%d", "%u", "%i", "%x", "%X", with flags, width and length modifiers) receives the value
// and "%%" gives "%"; any other conversion is kept as it stands, so a text from a language
// file can never read arguments that were not passed.
std::string formatWithUnsigned(std::string_view format, std::uint32_t value);

}  // namespace tessera
