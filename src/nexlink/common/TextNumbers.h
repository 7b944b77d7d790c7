#pragma once
// Numbers in settings files, the registry file and the environment.
//
// Decimal numbers are read the way "%d" and "%d,%d,%d" read them: blanks before a number are
// skipped, a number ends at the first non-digit, and a list stops at the first separator that
// is not a comma. Hexadecimal values are whole texts of a bounded number of digits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessera {

// One decimal number at `pos` (blanks, an optional sign, digits); `pos` moves past it. A
// magnitude beyond the int range comes back beyond it, though not exactly, so that the
// caller can saturate or refuse.
std::optional<long long> scanDecimal(std::string_view text, std::size_t& pos);
// The leading decimal number of the text, saturated to the int range; empty when the text
// does not start with one.
std::optional<int> parseLeadingInt(std::string_view text);
// Up to `count` comma-separated numbers, saturated; a number missing from the text counts as 0.
std::vector<int> parseNumberList(std::string_view text, std::size_t count);

// One to `maxDigits` (at most 8) hexadecimal digits and nothing else.
std::optional<std::uint32_t> parseHexDigits(std::string_view text, std::size_t maxDigits);

}  // namespace tessera
