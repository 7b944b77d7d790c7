#pragma once
// The system's language as a Windows language id, taken from the locale environment
// (LC_ALL, then LC_MESSAGES, then LANG; the first one set and not empty wins).

#include <cstdint>
#include <string_view>

namespace tessera {

// "fr_CA.UTF-8" -> 0x0C0C, "zh_TW" -> 0x0404, "de" -> 0x0407. A territory the table does
// not know gives the language's primary id; an unknown language, "C", "POSIX" or an empty
// name gives 0.
std::uint32_t languageIdOfLocale(std::string_view locale);

// The id of the current locale; 0x0409 when there is none or it is unknown.
std::uint32_t systemLanguageId();

}  // namespace tessera
