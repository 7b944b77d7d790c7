/*
 * Checks how key names are read from a language table and cut to a caller's buffer. The fixture
 * builds a temporary program folder for each test. SetUp writes a small English table and a
 * registry file selecting language 0x0409, then builds LanguageTables from them. The last test
 * instead reloads the tables shipped beside the executable in four languages.
 */
#include "core/keys/KeyNames.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"

namespace tessera {
namespace {

// A program folder with an English language table and a registry choosing it.
class KeyNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "keynames-XXXXXX").string();
        // mkdtemp replaces the Xs in place, so the folder name is read back from pattern.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::ofstream(folder_ / "Lang0409.ini") << "[TEXT]\n"
                                                   "IDS_KEYBOARD_ESC=Esc\n"
                                                   "IDS_KEYBOARD_BS=Backspace\n"
                                                   "IDS_KEYBOARD_A=\n"
                                                   "IDS_KEYBOARD_RSHIFT=Right Shift\n"
                                                   "IDS_KEYBOARD_Q=\xC3\x89\x63hap\n"
                                                   "UNKNOWN_KEY=Key %d\n";
        // The language id must be in the registry before LanguageTables is built, because the
        // language is fixed at construction. The optionals let both wait until the folder exists.
        registry_.emplace((folder_ / "registry.ini").string());
        ASSERT_TRUE(registry_->writeDword(kAppKeyPath, "dwLanguageId", 0x0409));
        lang_.emplace(folder_.string() + "/", *registry_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    std::optional<Registry> registry_;
    std::optional<LanguageTables> lang_;
};

TEST_F(KeyNamesTest, NamesComeFromTheLanguageTable) {
    struct Case {
        KeyCode key;
        std::string name;
    };
    // Keys without a usable name fall back to UNKNOWN_KEY with the code in decimal: 0x064 is 100
    // and 0x200 is 512.
    const Case cases[] = {
        {0x001, "Esc"},     {0x136, "Right Shift"},  // the second Right Shift row shares the name
        {0x064, "Key 100"},                          // F13 has no name key
        {0x01E, "Key 30"},                           // an empty text counts as no name
        {0x200, "Key 512"},                          // G keys have no row
        {0x000, "Key 0"},   {0x030, "#Error"},       // a name key missing from the table
    };
    for (const Case& c : cases) EXPECT_EQ(keyName(*lang_, c.key), c.name) << std::hex << c.key;
}

TEST_F(KeyNamesTest, NamesAreCutToTheCallersBuffer) {
    struct Case {
        KeyCode key;
        std::size_t bufferChars;
        std::string name;
    };
    // The size counts characters and keeps one place for a terminator. Size 10 keeps all nine of
    // Backspace, 5 keeps four, and 0 or 1 keeps none. For Q, sizes 3 and 2 keep three and two
    // bytes, so the cut counts characters, not bytes.
    const Case cases[] = {
        {0x00E, 10, "Backspace"}, {0x00E, 9, "Backspac"}, {0x00E, 5, "Back"},
        {0x00E, 1, ""},           {0x00E, 0, ""},         {0x010, 3, "\xC3\x89\x63"},
        {0x010, 2, "\xC3\x89"},   {0x064, 4, "Key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyName(*lang_, c.key, c.bufferChars), c.name) << c.bufferChars;
    }
}

TEST_F(KeyNamesTest, ListCodesNameTheirFirstRow) {
    EXPECT_EQ(keyNameOfListCode(*lang_, 103), "Right Shift");
    EXPECT_EQ(keyNameOfListCode(*lang_, 37), "Esc");
    // Unlike keyName, a list code whose row has no name key gives an empty string rather than the
    // UNKNOWN_KEY text.
    EXPECT_EQ(keyNameOfListCode(*lang_, 0x802D), "");  // F13: no name key
    EXPECT_EQ(keyNameOfListCode(*lang_, 106), "");
    EXPECT_EQ(keyNameOfListCode(*lang_, kListCodeEmpty), "");
}

// The program's own language tables name every key in every language.
TEST_F(KeyNamesTest, EveryLanguageOfTheProgramNamesEveryKey) {
    const std::string programFolder = PathTable::forThisProcess().exeFolder;
    for (const std::uint32_t id : {0x0409u, 0x0804u, 0x0404u, 0x040Cu}) {
        ASSERT_TRUE(registry_->writeDword(kAppKeyPath, "dwLanguageId", id));
        // Each pass rewrites the language id and builds fresh tables from the executable's folder,
        // so the shipped files are what is checked.
        const LanguageTables lang(programFolder, *registry_);
        ASSERT_EQ(lang.languageId(), id);
        for (KeySlot slot = 1; slot < kKeyInfoSlots; ++slot) {
            if (KeyInfoTable[slot].nameKey.empty()) continue;
            const std::string name = keyName(lang, codeOfSlot(slot));
            EXPECT_NE(name, "#Error") << std::hex << id << " " << KeyInfoTable[slot].nameKey;
        }
        // F13 has no name key, so each language's UNKNOWN_KEY text must show the number.
        const std::string unknown = keyName(lang, 0x064);
        EXPECT_NE(unknown.find("100"), std::string::npos) << std::hex << id << " " << unknown;
    }
}

}  // namespace
}  // namespace tessera
