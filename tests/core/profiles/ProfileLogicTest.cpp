// The apply, reset, switch and menu logic without a keyboard: the device library reports no
// keyboard, so every device command fails as it does when the keyboard is unplugged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/device/DeviceLink.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/FirmwareCheck.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileList.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/WorkingProfileStore.h"
#include "support/FakeNexlinkTable.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProfileRecorders.h"

namespace tessera {
namespace {

using test::RecordingPrompter;
using test::RecordingWindows;

class ProfileLogicTest : public ::testing::Test, protected test::RecordedProfileLogic {
  protected:
    ProfileLogicTest() {
        const std::string program = env.dir().folder("program") + "/";
        std::ofstream(program + "Lang0409.ini") << "[TEXT]\n"
                                                   "IDS_KEYBOARD_A=A\n"
                                                   "IDS_KEYBOARD_LCTRL=Ctrl\n"
                                                   "MEDIA_PALY_PAUSE_2=Play/Pause\n"
                                                   "KEY_PROMPT_SET=\": \"\n"
                                                   "KEY_PROMPT_SINGLE=Key (\n"
                                                   "KEY_PROMPT_MACRO=Macro (\n"
                                                   "KEY_PROMPT_MEDIA=Media (\n"
                                                   "KEY_PROMPT_FUNCTION=Function (\n"
                                                   "FUNC_KEY_DESC1=Switch profile\n"
                                                   "FUNC_KEY_DESC11=Factory reset\n"
                                                   "UNKNOWN_KEY=Key %d\n"
                                                   "DEFAULT_PROFILE_NAME=Default\n"
                                                   "PROFILE_TIP=\"Profile: \"\n"
                                                   "MACRO_NEW_PREFIX=Macro\n"
                                                   "PROFILE_FORMAT_ERROR=Bad file %s.\n";
        registry.writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        paths = PathTable::forExecutable(program + "tessera");
        lang = std::make_unique<LanguageTables>(paths.exeFolder, registry);
        link = std::make_unique<DeviceLink>(api, state);
        buildProfileLogic(*link, paths, *lang);
        // As if the keyboard had been read whole before it went away.
        KeyboardImage& image = working->lock().image();
        image.layers = {AreaRead::Whole, AreaRead::Whole, AreaRead::Whole};
        image.macros = AreaRead::Whole;
    }

    test::IsolatedEnvironment env;
    Registry registry{env.configHome() + "/registry.ini"};
    PathTable paths;
    std::unique_ptr<LanguageTables> lang;
    NexlinkApi api = test::fakeNexlinkTable<test::FakeRequests::Refused>();
    KeyboardState state;
    std::unique_ptr<DeviceLink> link;
};

TEST_F(ProfileLogicTest, TooltipNamesTheKeyAndWhatItDoes) {
    MacroRecord combo;
    combo.number = 3;
    combo.name = u"Combo";
    const std::vector<MacroRecord> macros{combo};
    const KeyButtonRef a{false, 0};
    struct Case {
        KeyButtonRef button;
        KeyEntry entry;
        std::string tooltip;
    };
    const Case cases[] = {
        {a, {KIND_DEFAULT, 0, 0, 0, 0}, "A"},
        {a, {KIND_KEY, 0, 0x01D, 0, 0}, "A: Key (Ctrl)"},
        {a, {KIND_MACRO, 2, 3, 0, 0}, "A: Macro (Combo)"},
        {a, {KIND_MACRO, 2, 4, 0, 0}, "A: Macro ()"},  // no macro has number 4
        {a, {KIND_MEDIA, 0, 1, 0, 0}, "A: Media (Play/Pause)"},
        {a, {KIND_MEDIA, 0, 18, 0, 0}, "A: Media ()"},  // past the table
        {a, {KIND_FUNCTION, 0, 0, 0, 0}, "A: Function (Switch profile)"},
        {a, {KIND_FUNCTION, 0, 10, 0, 0}, "A: Function (Factory reset)"},
        {a, {KIND_FUNCTION, 0, 11, 0, 0}, "A: Function ()"},
        {a, {KIND_DISABLED, 0, 0, 0, 0}, "A: "},
        {a, {KIND_TEXT, 0, 0, 0, 0}, "A: "},
        {{true, 2}, {KIND_KEY, 0x303, 0x01E, 0, 0}, "G3: Key (A)"},
        {{false, 999}, {KIND_DEFAULT, 0, 0, 0, 0}, "Key 0"},  // no such row: no read past it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyButtonTooltip(*lang, c.button, c.entry, macros), c.tooltip);
    }
}

TEST_F(ProfileLogicTest, ButtonsEditTheirKeysSlotOrTheBanksGKey) {
    EXPECT_EQ(entryIndexOfButton(1, {false, 0}, false), 512 + 0x1E);
    EXPECT_EQ(entryIndexOfButton(2, {true, 0}, false), 1024 + 256);
    EXPECT_EQ(entryIndexOfButton(0, {true, 8}, true), 273);
}

TEST_F(ProfileLogicTest, MenuChecksTheActiveProfileOrTheDefaultItem) {
    for (const int active : {-1, 0, 2}) {
        const ProfileMenuModel menu = buildProfileMenu(*lang, paths, active);
        ASSERT_EQ(menu.items.size(), 5u);
        EXPECT_EQ(menu.items[0].commandId, 9000);
        EXPECT_EQ(menu.items[0].text, "Default");
        EXPECT_TRUE(menu.items[1].separator());
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(menu.items[static_cast<std::size_t>(n + 2)].commandId, 9001 + n);
            EXPECT_EQ(menu.items[static_cast<std::size_t>(n + 2)].text,
                      "$Profile" + std::to_string(n));
        }
        const int checked = active < 0 ? 0 : active + 2;
        EXPECT_EQ(menu.checkedPosition, checked);
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            EXPECT_EQ(menu.items[i].checked, static_cast<int>(i) == checked);
        }
        EXPECT_EQ(menu.buttonCaption, menu.items[static_cast<std::size_t>(checked)].text);
        EXPECT_EQ(menu.buttonTooltip, "Profile: " + menu.buttonCaption);
    }
    EXPECT_EQ(ProfileCachePath(paths, 1), paths.userFolder + "$Profile1");
}

TEST_F(ProfileLogicTest, ProfileListGoesToTheSettingsWithItsCount) {
    AppSettings settings(registry);
    const ProfileListRow rows[] = {{"/home/u/games", "fps"}, {"/home/u/", "work"}};
    ASSERT_TRUE(writeProfileList(settings, rows));
    EXPECT_EQ(settings.getString("PROFILES", "PROFILE00", ""), "2");
    EXPECT_EQ(settings.getString("PROFILES", "PROFILE01", ""), "/home/u/games/fps.tpf");
    EXPECT_EQ(settings.getString("PROFILES", "PROFILE02", ""), "/home/u/work.tpf");

    ASSERT_TRUE(writeProfileList(settings, {}));
    EXPECT_EQ(settings.getString("PROFILES", "PROFILE00", ""), "0");
}

TEST(FirmwareCheck, OnlyAKnownVersionBelowTheMinimumAsks) {
    const std::pair<std::uint16_t, bool> cases[] = {
        {0x0000, false}, {0x0001, true}, {0x0102, true}, {0x0103, false}, {0x0105, false},
    };
    for (const auto& [version, asks] : cases) {
        EXPECT_EQ(firmwareNeedsUpgrade(version), asks) << std::hex << version;
    }
}

TEST(FormatWithText, FillsTheFirstTextConversionOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"File %s is bad.", "File /a b.tpf is bad."},
        {"%s and %s", "/a b.tpf and %s"},
        {"100%% %d %s", "100% %d /a b.tpf"},
        {"no conversion", "no conversion"},
        {"ends with %", "ends with %"},
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(formatWithText(format, "/a b.tpf"), expected);
    }
}

// A conversion inside a text that was filled in is not filled again.
TEST(FormatWithText, FillsEachTextConversionInTurnInOnePass) {
    const std::pair<const char*, const char*> cases[] = {
        {"Not saved in %s (%s).", "Not saved in /a%s (100%%)."},
        {"%s only", "/a%s only"},
        {"%s, %s, %s", "/a%s, 100%%, %s"},
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(formatWithTexts(format, {"/a%s", "100%%"}), expected) << format;
    }
}

TEST_F(ProfileLogicTest, ApplyWithoutPendingChangesDoesNothing) {
    EXPECT_TRUE(assignments->applyToKeyboard());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(ProfileLogicTest, NothingIsWrittenWhileTheActiveProfileIsUnknown) {
    assignments->setPendingChanges(true);
    EXPECT_FALSE(assignments->applyToKeyboard());
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"MAIN_NO_ACTIVE_PROFILE"});
    EXPECT_TRUE(assignments->pendingChanges());
    EXPECT_FALSE(assignments->resetKeysToDefault(false));  // not even asked
    EXPECT_EQ(prompter.shown.size(), 2u);
}

TEST_F(ProfileLogicTest, AnUnknownMacroCapacityNeverFits) {
    state.activeProfileIndex = 0;
    assignments->setPendingChanges(true);
    EXPECT_FALSE(assignments->applyToKeyboard());
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"EXTRA_MACRO_TOO_LONG"});
    EXPECT_TRUE(assignments->pendingChanges());
}

TEST_F(ProfileLogicTest, ResetClearsTheButtonsOfTheActiveProfileAfterYes) {
    state.activeProfileIndex = 1;
    state.macroCapacity = 4096;
    const std::size_t keyA = 512 + 0x1E, gA1 = 512 + 256, gB1 = 512 + 265, otherProfile = 0x1E;
    for (const std::size_t i : {keyA, gA1, gB1, otherProfile}) {
        working->lock()->entries[i] = {KIND_KEY, 0x301, 0x01D, 1, 0};
    }
    const KeyEntry before = working->lock()->entries[keyA];

    EXPECT_FALSE(assignments->resetKeysToDefault(false));  // answered No
    EXPECT_EQ(working->lock()->entries[keyA], before);
    EXPECT_EQ(windows.resets, 0);

    prompter.answers = {true};
    assignments->resetKeysToDefault(false);  // the apply then fails: no keyboard
    EXPECT_EQ(working->lock()->entries[keyA], KeyEntry{});
    EXPECT_EQ(working->lock()->entries[gA1], KeyEntry{});
    EXPECT_EQ(working->lock()->entries[gB1], before);  // bank B is not the active bank
    EXPECT_EQ(working->lock()->entries[otherProfile], before);
    EXPECT_EQ(windows.resets, 1);
    EXPECT_TRUE(assignments->pendingChanges());
    EXPECT_EQ(prompter.shown,
              (std::vector<std::string>{"?MAIN_PROMPT_DEFAULT", "?MAIN_PROMPT_DEFAULT",
                                        "MAIN_WRITE_FAILED"}));
}

TEST_F(ProfileLogicTest, ColourSelectionClickFlipsTheMarkOfTheButtonRow) {
    state.activeProfileIndex = 2;
    const int keyButtonA = KeyButtonTable[0].controlId;
    const int gButton2 = GKeyButtonTable[1];
    EXPECT_EQ(assignments->flipMark(keyButtonA, false), true);
    EXPECT_EQ(working->lock()->entries[1024 + 0].mark, 1u);  // row 0, not the key's slot
    EXPECT_EQ(assignments->flipMark(gButton2, true), true);
    EXPECT_EQ(working->lock()->entries[1024 + 1 + 9].mark, 1u);
    EXPECT_EQ(assignments->flipMark(keyButtonA, false), false);
    EXPECT_EQ(working->lock()->entries[1024 + 0].mark, 0u);
    EXPECT_TRUE(assignments->pendingChanges());
    EXPECT_EQ(assignments->flipMark(kFnControlId, false), std::nullopt);

    EXPECT_EQ(assignments->switchColourSelectionMode(), "MAIN_SWITCH_COLOR_TEXT");
    EXPECT_TRUE(assignments->colourSelectionMode());
    EXPECT_EQ(assignments->switchColourSelectionMode(), "MAIN_SWITCH_FUNCTION_TEXT");
}

TEST_F(ProfileLogicTest, NoSwitchWhileTheKeyEditorIsOpen) {
    state.activeProfileIndex = 0;
    assignments->setPendingChanges(true);
    windows.compositeEditors = 1;
    EXPECT_FALSE(manager->SelectOnboardProfile(1));
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"PROFILE_SEELCT_PROMPT2"});
    EXPECT_TRUE(assignments->pendingChanges());
    EXPECT_EQ(state.activeProfileIndex.load(), 0);
    EXPECT_TRUE(windows.menus.empty());
}

TEST_F(ProfileLogicTest, WithoutAKeyboardTheReloadInstallsAnEmptyProfile) {
    working->lock()->entries[0x1E].kind = KIND_DISABLED;
    assignments->setPendingChanges(true);
    EXPECT_FALSE(manager->ReloadActiveProfile(false));
    EXPECT_EQ(working->lock()->entries[0x1E].kind, KIND_DEFAULT);
    EXPECT_FALSE(assignments->pendingChanges());
    EXPECT_EQ(windows.refreshes, 1);
    // The per-user folder was made and seeded on the way.
    EXPECT_TRUE(std::filesystem::is_directory(paths.userFolder));
}

TEST_F(ProfileLogicTest, BackupThatCannotBeWrittenIsReported) {
    working->lock()->entries[5].kind = KIND_DISABLED;
    const std::string good = env.dir().file("backup.tpf");
    EXPECT_TRUE(backupWorkingProfile(*context, good));
    EXPECT_TRUE(CheckProfileFile(good).valid());
    EXPECT_TRUE(prompter.shown.empty());

    EXPECT_FALSE(backupWorkingProfile(*context, env.dir().file("no/such/folder/backup.tpf")));
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"MAIN_BACKUP_FAILED"});
}

TEST_F(ProfileLogicTest, RestoreOfABadFileShowsBothMessagesAndChangesNothing) {
    const std::string path = env.dir().file("bad.tpf");
    ASSERT_TRUE(NewProfileImage(path));
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(31);
        file.put('\x55');  // wrong checksum
    }
    working->lock()->entries[0x1E].kind = KIND_DISABLED;
    EXPECT_FALSE(restoreProfileFile(*context, *assignments, path));
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0], "=Bad file " + path + ".");
    EXPECT_EQ(prompter.shown[1], "MAIN_PROMPT_INPORT");
    EXPECT_EQ(working->lock()->entries[0x1E].kind, KIND_DISABLED);

    // A missing file is refused without the format message.
    prompter.shown.clear();
    EXPECT_FALSE(restoreProfileFile(*context, *assignments, env.dir().file("missing.tpf")));
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"MAIN_PROMPT_INPORT"});
}

}  // namespace
}  // namespace tessera
