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

// Language ids of the four tables, in index order.
inline constexpr std::uint32_t kSupportedLanguageIds[4] = {0x0409, 0x0804, 0x0404, 0x040C};

class LanguageTables {
  public:
    LanguageTables(std::string exeFolder, Registry& registry);

    // The chosen id ("dwLanguageId"), or the system's mapped and stored. A stored id that
    // is not supported is returned unchanged (its index is 0).
    std::uint32_t languageId() const;
    int languageIndex() const;  // 0..3, 0 for an unsupported id

    // Section "TEXT", "LIGHT" and "MODE"; an index outside 0..3 counts as 0.
    std::string text(std::string_view key, int index) const;
    std::string lightText(std::string_view key, int index) const;
    std::string modeName(std::string_view key, int index) const;
    // The same for the current language.
    std::string text(std::string_view key) const { return text(key, languageIndex()); }
    std::string lightText(std::string_view key) const { return lightText(key, languageIndex()); }
    std::string modeName(std::string_view key) const { return modeName(key, languageIndex()); }

    // exeFolder + "Lang%04X.ini" for the language of `index` (outside 0..3 counts as 0).
    std::string tableFile(int index) const;

    // A system language id after the mapping to the four supported ones (0x0409 for any
    // other language).
    static std::uint32_t mapSystemLanguage(std::uint32_t systemId);
    // 0..3, or 0 for an unsupported id.
    static int indexOfLanguage(std::uint32_t id);

  private:
    std::string lookup(std::string_view section, std::string_view key, int index) const;

    std::string exeFolder_;
    Registry& registry_;
};

}  // namespace tessera
