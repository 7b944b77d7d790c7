/*
 * Formats a language text with one unsigned value. Only a rebuilt single-conversion spec is handed
 * to snprintf, so the format text itself never reaches it.
 */
#include "core/keys/TextFormat.h"

#include <cctype>
#include <cstdio>

namespace tessera {

std::string formatWithUnsigned(std::string_view format, std::uint32_t value) {
    constexpr std::string_view kFlags = "-+ #0";
    constexpr std::string_view kLengths = "hlLqjzt";
    constexpr std::string_view kIntegerConversions = "duixX";
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };

    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const std::size_t flagsStart = j;
        while (j < format.size() && kFlags.find(format[j]) != std::string_view::npos) ++j;
        const std::string_view flags = format.substr(flagsStart, j - flagsStart);
        const std::size_t widthStart = j;
        while (j < format.size() && isDigit(format[j])) ++j;
        const std::string_view width = format.substr(widthStart, j - widthStart);
        while (j < format.size() && kLengths.find(format[j]) != std::string_view::npos) ++j;
        // A spec takes the value only when no earlier spec did and it ends in d, u, i, x or X,
        // with at most five flag characters and two width digits. A precision such as "%.2d" stops
        // the scan at '.', so that spec is copied as text.
        const bool takesValue = !used && j < format.size() &&
                                kIntegerConversions.find(format[j]) != std::string_view::npos &&
                                flags.size() <= kFlags.size() && width.size() <= 2;
        if (!takesValue) {
            // Only the '%' is emitted here; the loop resumes at the next character and copies the
            // rest of the spec literally.
            out += '%';
            continue;
        }
        const char conversion = format[j];
        std::string conversionSpec = "%";
        conversionSpec += flags;
        conversionSpec += width;
        // Length modifiers are dropped and d and i become u, so "%-5ld" with 7 gives "7    ". Two
        // width digits keep the output well inside the 128-byte buffer.
        conversionSpec += (conversion == 'x' || conversion == 'X') ? conversion : 'u';
        char text[128];
        std::snprintf(text, sizeof text, conversionSpec.c_str(), static_cast<unsigned>(value));
        out += text;
        used = true;
        i = j;
    }
    return out;
}

}  // namespace tessera
