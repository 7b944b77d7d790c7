/*
 * Looks up key names through the language tables and falls back to a formatted unknown-key text;
 * the length-limited variant trims the result on UTF-8 character boundaries.
 */
#include "core/keys/KeyNames.h"

#include "core/keys/KeyCodes.h"
#include "core/keys/TextFormat.h"
#include "core/lang/LanguageTables.h"

namespace tessera {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Only lead bytes are counted, so the cut falls before the first lead byte past maxChars and never
// splits a sequence: "Über" with 2 keeps "Üb", which is 3 bytes.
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
    // kListCodeEmpty and unmatched list codes give key 0, whose empty row yields an empty string.
    return nameKey.empty() ? std::string{} : lang.text(nameKey);
}

}  // namespace tessera
