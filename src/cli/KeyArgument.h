#pragma once
// A key named on the command line: by its name in English or in the program's language
// ("A", "F1", "Left Ctrl", "G1".."G9", bank B's "G10".."G18"), without regard to case, or by
// its key code in hexadecimal ("0x01E").

#include <optional>
#include <string>
#include <string_view>

#include "core/keys/KeyTables.h"

namespace tessera {
class LanguageTables;
}

namespace tessera::cli {

// The key code, or empty with `problem` saying why.
std::optional<KeyCode> parseKeyArgument(const LanguageTables& lang, std::string_view text,
                                        std::string& problem);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tessera::cli
