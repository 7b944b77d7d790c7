/*
 * Reads decimal integers from settings text. parseAt does all the scanning and advances a position
 * shared with its caller. parseLeadingInt reads one number from the start, and parseNumberList
 * chains parseAt calls across single commas.
 */
#include "core/lighting/TextNumbers.h"

#include <cctype>
#include <climits>

namespace tessera {

namespace {

// Parses one number at `pos`, advancing it past the number.
std::optional<int> parseAt(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) {
        return std::nullopt;
    }
    long long value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Digits stop accumulating once the value passes INT_MAX, so a long run cannot overflow
        // long long. The remaining digits are still consumed, and the value is clamped below.
        if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (negative) value = -value;
    // For example, "-99999999999" stops growing after ten digits, is negated and clamps to
    // INT_MIN.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

std::optional<int> parseLeadingInt(std::string_view text) {
    std::size_t pos = 0;
    return parseAt(text, pos);
}

std::vector<int> parseNumberList(std::string_view text, std::size_t count) {
    // The list is pre-filled with zeros, so every place after the point where parsing stops stays
    // 0: "5,7;9" with count 3 gives {5,7,0}.
    std::vector<int> numbers(count, 0);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // Blanks are skipped only before a number, never before a comma, so "1 ,2" gives
            // {1,0,...}.
            if (pos >= text.size() || text[pos] != ',') break;
            ++pos;
        }
        const std::optional<int> number = parseAt(text, pos);
        if (!number) break;
        numbers[i] = *number;
    }
    return numbers;
}

}  // namespace tessera
