/*
 * Turns a command-line word into a key code. It tries a hexadecimal code first, then the G-key
 * names of both banks, then every named key slot in English and in the program's language, without
 * regard to case. A code is accepted only for a key that has a table name or is a G key.
 */
#include "cli/KeyArgument.h"

#include <algorithm>
#include <cctype>

#include "cli/CliNumber.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"

namespace tessera::cli {

namespace {

constexpr int kEnglish = 0;

// A key with a name in the table: one that can be assigned, recorded or painted.
bool namedKey(KeyCode code) {
    return !keyInfoOf(code).nameKey.empty() || (code >= kFirstGKeyCode && code <= kLastGKeyCode);
}

}  // namespace

// Different lengths always compare unequal in the four-iterator std::equal. Each byte is folded on
// its own by std::tolower, so multibyte letters compare as they are.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<KeyCode> parseKeyArgument(const LanguageTables& lang, std::string_view text,
                                        std::string& problem) {
    // Key names include digits ("1"), so a key code is taken in its hexadecimal form only.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::optional<unsigned long> code = parseCliNumber(text);
        // Codes above 0xFFFF are refused before the cast to KeyCode.
        if (code && *code <= 0xFFFF && namedKey(static_cast<KeyCode>(*code))) {
            return static_cast<KeyCode>(*code);
        }
        problem = "\"" + std::string(text) + "\" is not the code of a key";
        return std::nullopt;
    }
    // G names are tried before the table. "g10" therefore means the tenth G key, the first of bank
    // B, which is code kFirstGKeyCode + 9.
    for (int n = 1; n <= 2 * kGKeysPerBank; ++n) {
        if (equalsIgnoringCase(text, "G" + std::to_string(n))) {
            return static_cast<KeyCode>(kFirstGKeyCode + n - 1);
        }
    }
    // Slot 0 is skipped. The first slot that matches wins, and at each slot the English name is
    // compared before the current language's.
    for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
        const KeyCode code = codeOfSlot(slot);
        const std::string_view nameKey = keyInfoOf(code).nameKey;
        if (nameKey.empty()) continue;
        if (equalsIgnoringCase(text, lang.text(nameKey, kEnglish)) ||
            equalsIgnoringCase(text, lang.text(nameKey))) {
            return code;
        }
    }
    problem = "\"" + std::string(text) +
              "\" is not the name of a key (a name such as A, F1, "
              "Left Ctrl, G1, or a code such as 0x01E)";
    return std::nullopt;
}

}  // namespace tessera::cli
