#pragma once
// Numbers in the settings files are read the way "%d" and "%d,%d,%d" read them: blanks
// before a number are skipped, a number ends at the first non-digit, and the list stops at the
// first separator that is not a comma. Values beyond the int range saturate.

#include <optional>
#include <string_view>
#include <vector>

namespace tessera {

// The leading decimal number of the text; empty when the text does not start with one.
std::optional<int> parseLeadingInt(std::string_view text);
// Up to `count` comma-separated numbers; a number missing from the text counts as 0.
std::vector<int> parseNumberList(std::string_view text, std::size_t count);

}  // namespace tessera
