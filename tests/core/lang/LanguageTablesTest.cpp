/*
 * Tests how LanguageTables chooses a language id, stores it, turns it into a table index and looks
 * up strings in per-language ini files. The fixture builds a scratch program folder containing
 * tables for index 0 and index 3 and a registry file. It also clears the locale variables, so each
 * test sets only the ones it needs. Lookups are shown to re-read both the registry and the table
 * on every call, so a file written partway through a test takes effect at once. The free functions
 * mapSystemLanguage, languageIdOfLocale and systemLanguageId are also checked against fixed
 * inputs.
 */
#include "core/lang/LanguageTables.h"

#include <gtest/gtest.h>

#include "../platform/ScratchFolder.h"
#include "core/lang/LocaleLanguage.h"
#include "core/platform/Ini.h"
#include "core/platform/Registry.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

// A program folder with two small tables and a registry file, all in a scratch folder.
class LanguageTablesFixture : public ::testing::Test {
  protected:
    // Members are built in declaration order: scratch_ first, then registry_ on a file inside it,
    // then tables_ on the bin folder and that registry. Reordering the fields would build
    // registry_ before scratch_ exists.
    LanguageTablesFixture()
        : registry_(scratch_.path("config/TZ740LUX-MK/registry.ini")),
          tables_(scratch_.path("bin/"), registry_) {
        // The index 0 table has three sections. EMPTY has a key with no value, to tell an empty
        // result apart from "#Error". LONG is 300 characters, to show the lookup cuts it to 259.
        scratch_.write("bin/Lang0409.ini",
                       "[TEXT]\nGREETING=Hello\nEMPTY=\nLONG=" + std::string(300, 'x') +
                           "\n[LIGHT]\nUsb=Report rate\n[MODE]\n1=Wave\n");
        // No table is written for index 1, so lookups through that index find no file.
        scratch_.write("bin/Lang040C.ini", "[TEXT]\nGREETING=Bonjour\n");
        // With all four cleared, only the LANG value each case sets can decide the system
        // language.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            scratch_.setEnv(name, std::nullopt);
        }
    }

    // Rewrites the whole registry file with a single raw value, so cases can store zero, malformed
    // or string data that readDword has to reject.
    void storeRaw(const std::string& raw) {
        scratch_.write("config/TZ740LUX-MK/registry.ini",
                       "[Software\\TZ740LUX-MK]\ndwLanguageId=" + raw + "\n");
    }
    // Reads the value back through the Registry. Comparing it with languageId's result shows that
    // the chosen id was written.
    std::optional<std::uint32_t> stored() const {
        return registry_.readDword(kAppKeyPath, "dwLanguageId");
    }

    ScratchFolder scratch_;
    Registry registry_;
    LanguageTables tables_;
};

// One languageId scenario: an optional raw registry value, the LANG locale, and the id and table
// index that must result.
struct IdCase {
    const char* registryValue;  // nullptr: none
    const char* locale;         // LANG
    std::uint32_t expectedId;
    int expectedIndex;
};

// With no usable stored value the locale decides; zero, unreadable text and a string all count as
// unusable. A readable non-zero dword is kept even when no table exists for it, and it then uses
// index 0.
const IdCase kIdCases[] = {
    {nullptr, "fr_CA.UTF-8", 0x040C, 3},  // 0x0C0C maps to French
    {nullptr, "ja_JP.UTF-8", 0x0409, 0},  // unsupported: English
    {nullptr, "zh_CN.UTF-8", 0x0804, 1},
    {nullptr, "zh_TW.UTF-8", 0x0404, 2},
    {nullptr, "zh_HK.UTF-8", 0x0404, 2},  // traditional characters
    {nullptr, "zh_SG.UTF-8", 0x0804, 1},  // simplified characters
    {nullptr, "en_GB.UTF-8", 0x0409, 0},
    {nullptr, "fr_BE.UTF-8", 0x040C, 3},
    {nullptr, "C", 0x0409, 0},
    {"dword:00000000", "fr_FR.UTF-8", 0x040C, 3},   // 0 means not chosen yet
    {"dword:zz", "zh_TW.UTF-8", 0x0404, 2},         // unreadable: replaced
    {"1033", "zh_CN.UTF-8", 0x0804, 1},             // a string is not a REG_DWORD
    {"dword:00000407", "fr_FR.UTF-8", 0x0407, 0},   // chosen, unsupported: kept as it is
    {"dword:0000040c", "de_DE.UTF-8", 0x040C, 3},   // chosen: the system does not matter
    {"dword:00010409", "de_DE.UTF-8", 0x10409, 0},  // not an id of ours, not taken for one
};

TEST_F(LanguageTablesFixture, ChoosesAndStoresTheLanguage) {
    for (const IdCase& c : kIdCases) {
        if (c.registryValue) {
            storeRaw(c.registryValue);
        } else {
            // All cases share one fixture, so removing the file is what makes a "no value" case
            // start clean.
            std::filesystem::remove(registry_.filePath());
        }
        scratch_.setEnv("LANG", c.locale);
        const std::string label =
            std::string(c.registryValue ? c.registryValue : "(none)") + " / " + c.locale;
        // languageId runs before stored(), so the value it writes is the one stored() then reads.
        EXPECT_EQ(tables_.languageId(), c.expectedId) << label;
        EXPECT_EQ(tables_.languageIndex(), c.expectedIndex) << label;
        // What is stored is what a later run finds, whatever its locale.
        EXPECT_EQ(stored(), c.expectedId) << label;
    }
}

TEST_F(LanguageTablesFixture, LooksUpEachSectionWithItsRules) {
    struct LookupCase {
        const char* section;
        const char* key;
        int index;
        std::string expected;
    };
    // Indexes 4, 5 and -1 fall back to the index 0 table. Index 1 is in range but has no file, so
    // it gives "#Error". Keys missing from a section give "#Error" too, even if another section
    // has them.
    const LookupCase cases[] = {
        {"TEXT", "GREETING", 0, "Hello"},
        {"TEXT", "GREETING", 3, "Bonjour"},
        {"TEXT", "GREETING", 4, "Hello"},  // outside the four tables: the first
        {"TEXT", "GREETING", 5, "Hello"},
        {"TEXT", "GREETING", -1, "Hello"},
        {"TEXT", "GREETING", 1, "#Error"},  // no such file
        {"TEXT", "MISSING", 0, "#Error"},
        {"TEXT", "EMPTY", 0, ""},
        {"TEXT", "LONG", 0, std::string(259, 'x')},
        {"LIGHT", "Usb", 0, "Report rate"},
        {"LIGHT", "GREETING", 0, "#Error"},
        {"MODE", "1", 0, "Wave"},
        {"MODE", "2", 0, "#Error"},
    };
    for (const LookupCase& c : cases) {
        const std::string_view section = c.section;
        // Any section other than TEXT or LIGHT goes through modeName.
        const std::string got = section == "TEXT"    ? tables_.text(c.key, c.index)
                                : section == "LIGHT" ? tables_.lightText(c.key, c.index)
                                                     : tables_.modeName(c.key, c.index);
        EXPECT_EQ(got, c.expected) << c.section << "/" << c.key << " index " << c.index;
    }
    // Index 3 resolves to the 0x040C file in the bin folder the tables were given.
    EXPECT_EQ(tables_.tableFile(3), scratch_.path("bin/Lang040C.ini"));
}

TEST_F(LanguageTablesFixture, ReadsTheRegistryAndTheTableOnEveryLookup) {
    // text without an index follows the stored id: 0x0409 reads the index 0 table and 0x040C the
    // index 3 table. No result is kept between calls.
    storeRaw("dword:00000409");
    EXPECT_EQ(tables_.text("GREETING"), "Hello");
    storeRaw("dword:0000040C");
    EXPECT_EQ(tables_.text("GREETING"), "Bonjour");
    // Rewriting the table between two calls shows it is read again, not cached.
    scratch_.write("bin/Lang040C.ini", "[TEXT]\nGREETING=Salut\n");
    EXPECT_EQ(tables_.text("GREETING"), "Salut");
}

// Each listed system id folds into one of four ids. Ids not listed, including 0x0411, 0x0407, 0
// and 0xFFFF, become 0x0409.
TEST(LanguageMapping, FollowsTheMappingTable) {
    struct MappingRow {
        std::vector<std::uint32_t> from;
        std::uint32_t to;
    };
    const MappingRow rows[] = {
        {{0x0409, 0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09,
          0x0411, 0x0407, 0x0000, 0xFFFF},
         0x0409},
        {{0x040C, 0x080C, 0x2C0C, 0x0C0C, 0x240C, 0x300C, 0x3C0C, 0x140C, 0x340C, 0x180C, 0x380C,
          0xE40C, 0x200C, 0x280C, 0x100C, 0x1C0C},
         0x040C},
        {{0x0804, 0x1004}, 0x0804},
        {{0x0404, 0x0C04, 0x1404}, 0x0404},
    };
    for (const MappingRow& row : rows) {
        for (std::uint32_t from : row.from) {
            // Printing the failing id in hex lets it be matched against the rows above.
            EXPECT_EQ(LanguageTables::mapSystemLanguage(from), row.to) << std::hex << from;
        }
    }
}

// Known region codes give region-specific ids, and an unknown region falls back to the language
// alone ("fr_XX" gives 0x040C). Case is ignored, '-' works like '_', and encoding or '@' suffixes
// are dropped. C, POSIX, empty and unknown languages give 0.
TEST(LocaleLanguage, TurnsLocaleNamesIntoLanguageIds) {
    struct LocaleCase {
        const char* locale;
        std::uint32_t id;
    };
    const LocaleCase cases[] = {
        {"fr_CA.UTF-8", 0x0C0C},
        {"zh_TW", 0x0404},
        {"zh_HK.UTF-8", 0x0C04},
        {"zh_SG", 0x1004},
        {"zh_CN.GB18030", 0x0804},
        {"en_GB.UTF-8", 0x0809},
        {"de_DE@euro", 0x0407},
        {"ja_JP.UTF-8", 0x0411},
        {"en_US", 0x0409},
        {"fr", 0x040C},
        {"fr_XX", 0x040C},
        {"FR_ca", 0x0C0C},
        {"zh-TW", 0x0404},
        {"de", 0x0407},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"xx_YY", 0},
    };
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(languageIdOfLocale(c.locale), c.id) << '"' << c.locale << '"';
    }
}

// LC_ALL, then LC_MESSAGES, then LANG; unset or empty ones are skipped. The first set one decides
// even when it maps to 0 ("POSIX" wins over fr_FR), and a result of 0 becomes 0x0409. Other ids
// come back unmapped, e.g. de_DE gives 0x0407.
TEST(LocaleLanguage, TakesTheFirstLocaleVariableThatIsSet) {
    ScratchFolder scratch;
    struct EnvCase {
        std::optional<std::string> lcAll, lcMessages, lang;
        std::uint32_t id;
    };
    const EnvCase cases[] = {
        {"zh_CN.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 0x0804},
        {"", "fr_FR.UTF-8", "de_DE.UTF-8", 0x040C},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", 0x0407},
        {std::nullopt, std::nullopt, std::nullopt, 0x0409},
        {"POSIX", "fr_FR.UTF-8", std::nullopt, 0x0409},
        {std::nullopt, "xx_YY", std::nullopt, 0x0409},
    };
    for (const EnvCase& c : cases) {
        // All three are set on every pass, so no value from the previous case carries over.
        scratch.setEnv("LC_ALL", c.lcAll);
        scratch.setEnv("LC_MESSAGES", c.lcMessages);
        scratch.setEnv("LANG", c.lang);
        EXPECT_EQ(systemLanguageId(), c.id)
            << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " "
            << c.lang.value_or("-");
    }
}

}  // namespace
}  // namespace tessera
