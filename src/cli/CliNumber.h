#pragma once
// Every number typed on tessera-cli's command line is read here, one way: decimal digits
// ("12", leading zeros allowed and still decimal), or "0x" and hexadecimal digits ("0x0C").
// Signs, blanks, octal and anything after the digits are refused, so that a script's hex
// value is never read as 0 and "010" is never eight.

#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class Validator;
}

namespace tessera::cli {

// The number, or empty when the text is no number of that form (or beyond 0xFFFFFFFF).
std::optional<unsigned long> parseCliNumber(std::string_view text);

// The number within low..high, or empty with `problem` saying why ("\"5\" is not 0..4").
std::optional<int> parseCliNumber(std::string_view text, int low, int high, std::string& problem);

// The check of a numeric option or argument in low..high. It rewrites the text as the
// decimal number, so CLI11's own conversion only ever sees plain decimal digits.
CLI::Validator cliNumber(int low, int high);

}  // namespace tessera::cli
