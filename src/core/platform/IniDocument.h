#pragma once
// An INI file read and parsed once, for callers that read many keys of it: every lookup gives
// what iniLookup/iniRead give for the file as it was when loaded (they read through this
// class, so the rules exist once). Read-only; it does not see later changes to the file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

class IniDocument {
  public:
    // Empty, as if the file were missing, when it cannot be read.
    static IniDocument load(const std::string& path);
    // From text already decoded to UTF-8 (no byte-order mark).
    static IniDocument fromText(std::string_view text);

    // As iniLookup: the whole value, or empty when the section or key is missing.
    std::optional<std::string> lookup(std::string_view section, std::string_view key) const;
    // As iniRead: the value or the default, cut to capacity - 1 characters.
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t capacity = 260) const;

  private:
    struct Entry {
        std::string key;
        std::string value;  // trimmed, quotes still on
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;  // in file order, duplicates kept (the first one counts)
};

}  // namespace tessera
