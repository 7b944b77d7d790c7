/*
 * Parses an INI text once into sections and keys kept as offsets into the owned text, then answers
 * every lookup from those tables. fromText builds them line by line, lookup searches only the
 * first matching section, and read adds the default and the length cut on top of lookup.
 */
#include "core/platform/IniDocument.h"

#include <utility>

#include "core/platform/Ini.h"

namespace tessera {

namespace {

// A value wrapped in a matching pair of double or single quotes loses the pair.
std::string_view unquoted(std::string_view value) {
    // Needs at least two characters, so a lone quote stays, and mismatched ends such as "a' stay
    // too.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniDocument IniDocument::load(const std::string& path) {
    auto text = iniFileText(path);
    return text ? fromText(std::move(*text)) : IniDocument();
}

IniDocument IniDocument::fromText(std::string text) {
    IniDocument document;
    document.text_ = std::move(text);
    // Offsets are measured against the moved-in string because forEachIniLine's views point into
    // it; views kept directly could dangle once the document is moved out on return.
    const std::string_view owned = document.text_;
    auto spanOf = [&owned](std::string_view part) {
        return Span{static_cast<std::size_t>(part.data() - owned.data()), part.size()};
    };
    forEachIniLine(owned, [&](const IniLine& line) {
        if (line.kind == IniLineKind::Section) {
            // A new section starts with an empty range at the current end of entries_, and each
            // following key widens it through endEntry.
            const std::size_t next = document.entries_.size();
            document.sections_.push_back({spanOf(line.name), next, next});
        } else if (line.kind == IniLineKind::Key && !document.sections_.empty()) {
            // Keys before the first section belong to none and are never found.
            document.entries_.push_back({spanOf(line.name), spanOf(line.value)});
            document.sections_.back().endEntry = document.entries_.size();
        }
    });
    return document;
}

std::optional<std::string> IniDocument::lookup(std::string_view section,
                                               std::string_view key) const {
    const std::string_view wantedSection = iniTrimmed(section);
    const std::string_view wantedKey = iniTrimmed(key);
    for (const Section& candidate : sections_) {
        if (!iniNamesMatch(textOf(candidate.name), wantedSection)) continue;
        // Only the first section of that name counts, and in it the first key.
        for (std::size_t i = candidate.firstEntry; i < candidate.endEntry; ++i) {
            if (iniNamesMatch(textOf(entries_[i].key), wantedKey)) {
                return std::string(unquoted(textOf(entries_[i].value)));
            }
        }
        // A later section with the same name is never searched, even when the first one lacks the
        // key.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string IniDocument::read(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity) const {
    if (capacity == 0) return {};
    const auto value = lookup(section, key);
    // capacity counts a terminator, so 260 gives at most 259 code points and 1 gives an empty
    // string.
    return cutToCharacters(value ? std::string_view(*value) : defaultValue, capacity - 1);
}

}  // namespace tessera
