/*
 * Parses decimal numbers the way scanf's %d reads them, clamped to int, and whole hexadecimal
 * texts of bounded length. scanDecimal is the shared scanner. parseLeadingInt reads one number
 * with it, and parseNumberList reads comma-separated numbers by carrying one position through
 * successive calls.
 */
#include "nexlink/common/TextNumbers.h"

#include <cctype>
#include <climits>

namespace tessera {

namespace {

// Digits past this magnitude no longer change the value: it is out of the int range already.
constexpr long long kBeyondInt = 1LL << 40;

int saturated(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<long long> scanDecimal(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // A sign with no digit after it fails, though pos has already moved past the blanks and the
    // sign.
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) {
        return std::nullopt;
    }
    long long value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Once the magnitude reaches 2^40, further digits are consumed but ignored, so long long
        // never overflows. For example, "99999999999999999999" ends above INT_MAX and saturates to
        // it.
        if (value < kBeyondInt) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return negative ? -value : value;
}

std::optional<int> parseLeadingInt(std::string_view text) {
    std::size_t pos = 0;
    const std::optional<long long> value = scanDecimal(text, pos);
    if (!value) return std::nullopt;
    return saturated(*value);
}

std::vector<int> parseNumberList(std::string_view text, std::size_t count) {
    std::vector<int> numbers(count, 0);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // The list ends at the first separator that is not a comma, or at a missing number.
            // Entries not reached keep 0, e.g. "3,x,5" with count 3 gives {3, 0, 0}.
            if (pos >= text.size() || text[pos] != ',') break;
            ++pos;
        }
        const std::optional<long long> number = scanDecimal(text, pos);
        if (!number) break;
        numbers[i] = saturated(*number);
    }
    return numbers;
}

std::optional<std::uint32_t> parseHexDigits(std::string_view text, std::size_t maxDigits) {
    // Eight digits is the most a uint32 holds, so this caps maxDigits however large the caller
    // asks.
    if (text.empty() || text.size() > maxDigits || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace tessera
