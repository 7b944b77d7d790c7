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
    static IniDocument fromText(std::string text);

    // As iniLookup: the whole value, or empty when the section or key is missing.
    std::optional<std::string> lookup(std::string_view section, std::string_view key) const;
    // As iniRead: the value or the default, cut to capacity - 1 characters.
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t capacity = 260) const;

  private:
    // A stretch of text_: offsets, not views, so that moving the document keeps them valid.
    struct Span {
        std::size_t begin = 0;
        std::size_t size = 0;
    };
    struct Entry {
        Span key;
        Span value;  // trimmed, quotes still on
    };
    struct Section {
        Span name;
        std::size_t firstEntry = 0;  // its entries are entries_[firstEntry, endEntry)
        std::size_t endEntry = 0;
    };
    std::string_view textOf(Span span) const {
        return std::string_view(text_).substr(span.begin, span.size);
    }

    std::string text_;  // UTF-8
    std::vector<Entry> entries_;
    std::vector<Section> sections_;  // in file order, duplicates kept (the first one counts)
};

}  // namespace tessera
