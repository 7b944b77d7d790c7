#pragma once
// INI files as the program relies on them: sections and keys matched without regard to
// case, first match wins, the default when the file, section or key is missing, the value
// cut to the caller's buffer, surrounding blanks trimmed, one key per call and no cache.
// A write keeps the rest of the file and replaces it atomically. Files are UTF-8; a UTF-16
// file with a byte-order mark is read too.
//
// Further rules: lines may end in LF or CRLF; a line whose first non-blank character is ';'
// or '#' is a comment; keys before the first section belong to no section and are never
// found; a value wrapped in a matching pair of double or single quotes loses the pair
// (blanks inside are kept). Case is folded for ASCII letters only.
// A caller reading many keys of one file parses it once with IniDocument (same rules).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// Like a read into a buffer of `capacity` characters: at most capacity - 1 are returned.
// Characters are UTF-8 code points; a multibyte character is never split.
std::string iniRead(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view defaultValue, std::size_t capacity = 260);
// The whole value (trimmed, quotes removed), or empty when the file, section or key is
// missing. An empty value is present and empty.
std::optional<std::string> iniLookup(const std::string& path, std::string_view section,
                                     std::string_view key);
// Creates the file or section when missing (not the folder). False when the file cannot
// be written, or when the section, key or value would break the line structure (a line
// break anywhere, ']' in the section, '=' in the key, an empty key). A UTF-16 file stays
// UTF-16; a CRLF file gets CRLF lines. A value with surrounding blanks or quotes is
// written in double quotes so that it reads back unchanged.
bool iniWrite(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value);

// `text` cut to at most `maxCharacters` UTF-8 code points.
std::string cutToCharacters(std::string_view text, std::size_t maxCharacters);

// The line syntax above, shared by the writer here and the reader (IniDocument).
enum class IniLineKind { Other, Comment, Section, Key };
struct IniLine {
    IniLineKind kind = IniLineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // a key's value, trimmed, quotes still on
};
// The file as UTF-8 without a byte-order mark (UTF-16 decoded); empty when it cannot be read.
std::optional<std::string> iniFileText(const std::string& path);
// Calls `visit` with every line of `text` (LF or CRLF), parsed; the views point into `text`.
void forEachIniLine(std::string_view text, const std::function<void(const IniLine&)>& visit);
std::string_view iniTrimmed(std::string_view text);
// Section and key names: ASCII letters match without regard to case.
bool iniNamesMatch(std::string_view a, std::string_view b);

}  // namespace tessera
