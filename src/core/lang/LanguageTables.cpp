/*
 * Decides which of the four supported language tables to read and reads texts from it. The
 * language id comes from the registry value. If that value is absent or 0, the id comes from the
 * locale-derived system language after mapping, and is written back. An index from that id picks a
 * Lang%04X.ini file, and its TEXT, LIGHT and MODE sections are read through iniRead.
 */
#include "core/lang/LanguageTables.h"

#include <cstdio>
#include <initializer_list>

#include "core/lang/LocaleLanguage.h"
#include "core/platform/Ini.h"
#include "core/platform/Registry.h"

namespace tessera {

namespace {

constexpr std::string_view kLanguageValue = "dwLanguageId";
constexpr std::size_t kTextCapacity = 260;  // 259 characters and the terminator

struct LanguageMapping {
    std::initializer_list<std::uint32_t> from;
    std::uint32_t to;
};

// Chinese of Hong Kong and Macao is written in traditional characters, that of Singapore
// in simplified ones.
const LanguageMapping kSystemMappings[] = {
    {{0x0C04, 0x1404}, 0x0404},
    {{0x1004}, 0x0804},
    {{0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09}, 0x0409},
    {{0x080C, 0x2C0C, 0x0C0C, 0x240C, 0x300C, 0x3C0C, 0x140C, 0x340C, 0x180C, 0x380C, 0xE40C,
      0x200C, 0x280C, 0x100C, 0x1C0C},
     0x040C},
};

// Sends any index outside the four tables to 0, the 0x0409 table.
int validIndex(int index) {
    return (index >= 0 && index < 4) ? index : 0;
}

}  // namespace

LanguageTables::LanguageTables(std::string exeFolder, Registry& registry)
    : exeFolder_(std::move(exeFolder)), registry_(registry) {}

std::uint32_t LanguageTables::mapSystemLanguage(std::uint32_t systemId) {
    // Regional variants are tried first: 0x0C0C gives 0x040C, and 0x1404 gives 0x0404. Next, a
    // supported id passes unchanged, and anything else, such as 0x0407, falls back to 0x0409.
    for (const LanguageMapping& mapping : kSystemMappings) {
        for (std::uint32_t from : mapping.from) {
            if (from == systemId) return mapping.to;
        }
    }
    for (std::uint32_t supported : kSupportedLanguageIds) {
        if (supported == systemId) return systemId;
    }
    return 0x0409;
}

int LanguageTables::indexOfLanguage(std::uint32_t id) {
    for (int index = 0; index < 4; ++index) {
        if (kSupportedLanguageIds[index] == id) return index;
    }
    return 0;
}

std::uint32_t LanguageTables::languageId() const {
    const auto stored = registry_.readDword(kAppKeyPath, kLanguageValue);
    // A nonzero stored id is returned as it is, without the system-language mapping.
    if (stored && *stored != 0) return *stored;
    // Missing, unreadable or 0: no language chosen yet. The mapped system language is
    // stored (replacing an unreadable value) and kept from then on.
    const std::uint32_t id = mapSystemLanguage(systemLanguageId());
    // If the written value does not persist, the next call maps the system language again.
    registry_.writeDword(kAppKeyPath, kLanguageValue, id);
    return id;
}

int LanguageTables::languageIndex() const {
    return indexOfLanguage(languageId());
}

std::string LanguageTables::tableFile(int index) const {
    char name[16];
    std::snprintf(name, sizeof name, "Lang%04X.ini",
                  static_cast<unsigned>(kSupportedLanguageIds[validIndex(index)]));
    // The folder is joined with no separator added, so exeFolder_ must already end with one. The
    // name is always 12 characters, which fits the 16-byte buffer.
    return exeFolder_ + name;
}

std::string LanguageTables::lookup(std::string_view section, std::string_view key,
                                   int index) const {
    return iniRead(tableFile(index), section, key, "#Error", kTextCapacity);
}

std::string LanguageTables::text(std::string_view key, int index) const {
    return lookup("TEXT", key, index);
}

std::string LanguageTables::lightText(std::string_view key, int index) const {
    return lookup("LIGHT", key, index);
}

std::string LanguageTables::modeName(std::string_view key, int index) const {
    return lookup("MODE", key, index);
}

}  // namespace tessera
