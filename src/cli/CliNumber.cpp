/*
 * Reads each command-line number as decimal, or as hexadecimal after "0x", using std::from_chars.
 * The range form and the CLI11 validator are both built on the plain reader, so one rule decides
 * what text counts as a number.
 */
#include "cli/CliNumber.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace tessera::cli {

std::optional<unsigned long> parseCliNumber(std::string_view text) {
    int base = 10;
    // Only text longer than "0x" takes the hex branch, so a bare "0x" stays decimal and then fails
    // in from_chars.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes no sign and no blank; every character must be a digit of the base.
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A partial read such as "12a" leaves end short of the text and is refused. The 0xFFFFFFFF cap
    // also applies where unsigned long is wider than 32 bits.
    if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFul) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseCliNumber(std::string_view text, int low, int high, std::string& problem) {
    const std::optional<unsigned long> value = parseCliNumber(text);
    // A negative low refuses every value, so callers pass ranges starting at 0 or above.
    if (value && low >= 0 && *value >= static_cast<unsigned long>(low) &&
        *value <= static_cast<unsigned long>(high)) {
        return static_cast<int>(*value);
    }
    problem = "\"" + std::string(text) + "\" is not a number " + std::to_string(low) + ".." +
              std::to_string(high) + (value ? "" : " (decimal, or hexadecimal such as 0x0C)");
    return std::nullopt;
}

CLI::Validator cliNumber(int low, int high) {
    return CLI::Validator(
        [low, high](std::string& text) {
            std::string problem;
            const std::optional<int> value = parseCliNumber(text, low, high, problem);
            if (!value) return problem;
            text = std::to_string(*value);
            return std::string();
        },
        std::to_string(low) + ".." + std::to_string(high));
}

}  // namespace tessera::cli
