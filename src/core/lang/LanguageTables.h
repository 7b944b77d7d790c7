#pragma once
// The language tables next to the executable (Lang0409.ini, Lang0804.ini, Lang0404.ini,
// Lang040C.ini). Every text is looked up by key when it is shown; the file and the
// registry value are read on every lookup. A missing file or key gives "#Error"; values
// are cut at 259 characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessera {

class Registry;

class LanguageTables {
public:
    LanguageTables(std::string exeFolder, Registry& registry);

    std::uint16_t languageId() const;  // the chosen id, or the system's mapped and stored
    int languageIndex() const;         // 0..3, 0 for an unsupported id

    // Section "TEXT", "LIGHT" and "MODE"; an index of 5 or more counts as 0.
    std::string text(std::string_view key, int index) const;
    std::string lightText(std::string_view key, int index) const;
    std::string modeName(std::string_view key, int index) const;
    // The same for the current language.
    std::string text(std::string_view key) const { return text(key, languageIndex()); }

private:
    std::string exeFolder_;
    Registry& registry_;
};

}  // namespace tessera
