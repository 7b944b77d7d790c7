#include "core/platform/IniDocument.h"

#include "core/platform/Ini.h"

namespace tessera {

namespace {

// A value wrapped in a matching pair of double or single quotes loses the pair.
std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniDocument IniDocument::load(const std::string& path) {
    const auto text = iniFileText(path);
    return text ? fromText(*text) : IniDocument();
}

IniDocument IniDocument::fromText(std::string_view text) {
    IniDocument document;
    for (const IniLine& line : iniLines(text)) {
        if (line.kind == IniLineKind::Section) {
            document.sections_.push_back({std::string(line.name), {}});
        } else if (line.kind == IniLineKind::Key && !document.sections_.empty()) {
            // Keys before the first section belong to none and are never found.
            document.sections_.back().entries.push_back(
                {std::string(line.name), std::string(line.value)});
        }
    }
    return document;
}

std::optional<std::string> IniDocument::lookup(std::string_view section,
                                               std::string_view key) const {
    const std::string_view wantedSection = iniTrimmed(section);
    const std::string_view wantedKey = iniTrimmed(key);
    for (const Section& candidate : sections_) {
        if (!iniNamesMatch(candidate.name, wantedSection)) continue;
        // Only the first section of that name counts, and in it the first key.
        for (const Entry& entry : candidate.entries) {
            if (iniNamesMatch(entry.key, wantedKey)) return std::string(unquoted(entry.value));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string IniDocument::read(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity) const {
    if (capacity == 0) return {};
    const auto value = lookup(section, key);
    return cutToCharacters(value ? std::string_view(*value) : defaultValue, capacity - 1);
}

}  // namespace tessera
