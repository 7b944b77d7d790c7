#pragma once
// Key names in the current language. The name keys are those of KeyInfoTable ("IDS_KEYBOARD_…",
// "MEDIA_…"); a key without a name, or whose text is empty, is named by the "UNKNOWN_KEY"
// text used as a format with the key code as its one integer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/keys/KeyTables.h"

namespace tessera {

class LanguageTables;

inline constexpr std::string_view kUnknownKeyText = "UNKNOWN_KEY";

std::string keyName(const LanguageTables& lang, KeyCode code);
// The name as it fits a buffer of bufferChars characters with its terminator: at most
// bufferChars - 1 characters (whole UTF-8 sequences); empty for a buffer of 0 or 1.
std::string keyName(const LanguageTables& lang, KeyCode code, std::size_t bufferChars);
// The text of the name key of the first slot with this list code; empty when no slot has
// it or the row has no name key.
std::string keyNameOfListCode(const LanguageTables& lang, std::uint16_t listCode);

}  // namespace tessera
