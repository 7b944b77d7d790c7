/*
 * Checks Registry, an INI file that stands in for registry keys. Sections are key paths and values
 * are name=value lines. Key paths and value names match without regard to case. A value of
 * "dword:" followed by one to eight hex digits reads as a 32-bit number; any other text reads as a
 * string, and an "sz:" prefix marks text that only looks typed. The tests also cover where
 * forCurrentUser puts the file, that the first write creates it, and how AppSettings keeps its
 * sections under the application key.
 */
#include "core/platform/Registry.h"

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "core/platform/Ini.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

// One stored text, paired with what readDword and readString should each return for it.
struct TypedCase {
    const char* stored;  // nullptr: no value at all
    std::optional<std::uint32_t> dword;
    std::optional<std::string> string;
};

// A valid dword has one to eight hex digits after a prefix of any case. No digits, nine digits, a
// sign, "0x" or an inner space all make the whole text read back as a string. The "sz:" prefix is
// stripped, an empty value is an empty string, and the nullptr row is never written, so both reads
// miss.
const TypedCase kTypedCases[] = {
    {"dword:00000409", 0x0409u, std::nullopt},
    {"DWORD:0000040C", 0x040Cu, std::nullopt},
    {"dword:ffffffff", 0xFFFFFFFFu, std::nullopt},
    {"dword:1", 1u, std::nullopt},
    {"dword:zz", std::nullopt, "dword:zz"},
    {"dword:", std::nullopt, "dword:"},
    {"dword:123456789", std::nullopt, "dword:123456789"},  // more than 32 bits
    {"dword:-1", std::nullopt, "dword:-1"},
    {"dword:0x10", std::nullopt, "dword:0x10"},
    {"dword:12 34", std::nullopt, "dword:12 34"},
    {"1033", std::nullopt, "1033"},
    {"sz:dword:00000001", std::nullopt, "dword:00000001"},
    {"", std::nullopt, ""},
    {nullptr, std::nullopt, std::nullopt},
};

TEST(Registry, ReadsTypedValuesAndTreatsMalformedOnesAsStrings) {
    ScratchFolder scratch;
    // The file names its values in lower case, "v0", "v1" and so on, while the reads below ask for
    // "V0", which tests that value names ignore case.
    std::string file = "[Software\\TZ740LUX-MK]\n";
    for (std::size_t i = 0; i < std::size(kTypedCases); ++i) {
        // The nullptr row is skipped, so its name is absent from the file.
        if (kTypedCases[i].stored) {
            file += "v" + std::to_string(i) + "=" + kTypedCases[i].stored + "\n";
        }
    }
    Registry registry(scratch.write("config/TZ740LUX-MK/registry.ini", file));
    for (std::size_t i = 0; i < std::size(kTypedCases); ++i) {
        const std::string name = "V" + std::to_string(i);
        const TypedCase& c = kTypedCases[i];
        const char* label = c.stored ? c.stored : "(missing)";
        // The key path is given in lower case here and in upper case on the next line, so key
        // paths also match regardless of case.
        EXPECT_EQ(registry.readDword("software\\tz740lux-mk", name), c.dword) << label;
        EXPECT_EQ(registry.readString("SOFTWARE\\TZ740LUX-MK", name), c.string) << label;
    }
}

TEST(Registry, MissingFileReadsAsMissingAndTheFirstWriteCreatesIt) {
    ScratchFolder scratch;
    // forCurrentUser places the file under XDG_CONFIG_HOME, which the scratch environment points
    // at its "config" folder.
    Registry registry = Registry::forCurrentUser();
    EXPECT_EQ(registry.filePath(), scratch.path("config/TZ740LUX-MK/registry.ini"));
    // A missing file is not an error; every read just finds no value.
    EXPECT_EQ(registry.readDword(kAppKeyPath, "dwLanguageId"), std::nullopt);

    // The write creates the file and the section. 0x040C is stored as "dword:" with eight
    // lower-case hex digits, "0000040c".
    ASSERT_TRUE(registry.writeDword(kAppKeyPath, "dwLanguageId", 0x040C));
    EXPECT_EQ(ScratchFolder::read(registry.filePath()),
              "[Software\\TZ740LUX-MK]\ndwLanguageId=dword:0000040c\n");
    EXPECT_EQ(registry.readDword(kAppKeyPath, "dwLanguageId"), 0x040Cu);
    // A dword value is not also returned as a string.
    EXPECT_EQ(registry.readString(kAppKeyPath, "dwLanguageId"), std::nullopt);
}

TEST(Registry, StringsThatLookTypedReadBackAsTheSameStrings) {
    ScratchFolder scratch;
    // The folder "r" does not exist yet, so the first successful write has to create it.
    Registry registry(scratch.path("r/registry.ini"));
    // Each value either looks typed or carries spaces, quotes, backslashes or non-ASCII bytes;
    // each must come back exactly as written and never read as a dword.
    for (const char* value : {"dword:00000001", "DWORD:zz", "sz:x", "  spaced  ", "\"q\"", "",
                              "C:\\path\\file.tpf", "\xE9\x85\x8D\xE7\xBD\xAE"}) {
        ASSERT_TRUE(registry.writeString("K", "s", value)) << value;
        EXPECT_EQ(registry.readString("K", "s"), std::optional<std::string>(value)) << value;
        EXPECT_EQ(registry.readDword("K", "s"), std::nullopt) << value;
    }
    // A value containing a line break is refused, and writeString returns false.
    EXPECT_FALSE(registry.writeString("K", "s", "two\nlines"));
}

TEST(Registry, HonoursOnlyAnAbsoluteConfigFolder) {
    ScratchFolder scratch;
    // A relative XDG_CONFIG_HOME is ignored, and the file falls back to HOME/.config.
    scratch.setEnv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(Registry::forCurrentUser().filePath(),
              scratch.path("home/.config/TZ740LUX-MK/registry.ini"));
    // An unset variable falls back to the same place.
    scratch.setEnv("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(Registry::forCurrentUser().filePath(),
              scratch.path("home/.config/TZ740LUX-MK/registry.ini"));
}

// AppSettings stores each section as a subkey of the application's key path. Section and value
// names match regardless of case, and a missing value yields the caller's default.
TEST(AppSettings, KeepsEachSectionUnderTheApplicationKey) {
    ScratchFolder scratch;
    Registry registry(scratch.path("registry.ini"));
    AppSettings settings(registry);
    EXPECT_EQ(settings.getString("PROFILES", "Flip", "0"), "0");
    ASSERT_TRUE(settings.setString("PROFILES", "Flip", "1"));
    // The section and name are given in a different case from the write and still find the value.
    EXPECT_EQ(settings.getString("profiles", "FLIP", "0"), "1");
    EXPECT_EQ(
        registry.readString(
            "Software\\Tessera_Corvane\\Vantor TZ740LUX-MK Mechanical Keyboard\\PROFILES", "Flip"),
        std::optional<std::string>("1"));
    // A typed value is not a string: the caller's default.
    ASSERT_TRUE(registry.writeDword(
        "Software\\Tessera_Corvane\\Vantor TZ740LUX-MK Mechanical Keyboard\\PROFILES", "N", 5));
    // getString reads strings only, so the dword written above yields the default "none".
    EXPECT_EQ(settings.getString("PROFILES", "N", "none"), "none");
}

}  // namespace
}  // namespace tessera
