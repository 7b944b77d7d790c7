#include "core/keys/KeyNames.h"

#include <cctype>
#include <cstdio>

#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"

namespace tessera {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string cutToCharacters(std::string text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i])) continue;
        if (chars == maxChars) {
            text.resize(i);
            break;
        }
        ++chars;
    }
    return text;
}

}  // namespace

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
        const bool takesValue = !used && j < format.size() &&
                                kIntegerConversions.find(format[j]) != std::string_view::npos &&
                                flags.size() <= kFlags.size() && width.size() <= 2;
        if (!takesValue) {
            out += '%';
            continue;
        }
        const char conversion = format[j];
        std::string spec = "%";
        spec += flags;
        spec += width;
        spec += (conversion == 'x' || conversion == 'X') ? conversion : 'u';
        char text[128];
        std::snprintf(text, sizeof text, spec.c_str(), static_cast<unsigned>(value));
        out += text;
        used = true;
        i = j;
    }
    return out;
}

std::string keyName(const LanguageTables& lang, KeyCode code) {
    const KeyInfo& row = keyInfoOf(code);
    if (!row.nameKey.empty()) {
        std::string name = lang.text(row.nameKey);
        if (!name.empty()) return name;
    }
    return formatWithUnsigned(lang.text(kUnknownKeyText), code);
}

std::string keyName(const LanguageTables& lang, KeyCode code, std::size_t bufferChars) {
    if (bufferChars <= 1) return {};
    return cutToCharacters(keyName(lang, code), bufferChars - 1);
}

std::string keyNameOfListCode(const LanguageTables& lang, std::uint16_t listCode) {
    const std::string_view nameKey = keyInfoOf(keyOfListCode(listCode)).nameKey;
    return nameKey.empty() ? std::string{} : lang.text(nameKey);
}

}  // namespace tessera
