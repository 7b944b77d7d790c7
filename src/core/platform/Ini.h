#pragma once
// INI files as the program relies on them: sections and keys matched without regard to
// case, first match wins, the default when the file, section or key is missing, the value
// cut to the caller's buffer, surrounding blanks trimmed, one key per call and no cache.
// A write keeps the rest of the file and replaces it atomically. Files are UTF-8; a UTF-16
// file with a byte-order mark is read too.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessera {

// Like a read into a buffer of `capacity` characters: at most capacity - 1 are returned.
std::string iniRead(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view defaultValue, std::size_t capacity = 260);
// Creates the file or section when missing. False when the file cannot be written.
bool iniWrite(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value);

}  // namespace tessera
