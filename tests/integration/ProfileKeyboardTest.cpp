// Apply, capacity and profile switching against a real virtual keyboard, checked through its
// trace: what the keyboard receives, and what the user is told.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/device/ConnectionRead.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/lang/LanguageTables.h"
#include "core/macros/MacroStream.h"
#include "core/platform/FileIo.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/RestoreBackups.h"
#include "core/profiles/WorkingProfileStore.h"
#include "support/ProfileRecorders.h"
#include "support/WireCommands.h"

namespace tessera::test {
namespace {

// Combines DeviceLinkFixture's link, vkbd and env with RecordedProfileLogic's prompter, windows,
// manager, assignments and working profile, which the tests inspect.
class ProfileKeyboardTest : public DeviceLinkFixture, protected RecordedProfileLogic {
  protected:
    void SetUp() override {
        DeviceLinkFixture::SetUp();
        // A fatal failure in the base setup leaves no usable link, so the rest is skipped.
        if (HasFatalFailure()) return;
        paths = PathTable::forExecutable(programFolder() + "/tessera");
        lang = std::make_unique<LanguageTables>(paths.exeFolder, registry);
        // The active profile is taken from the keyboard's own information block before the profile
        // logic is built on it.
        const ConnectionRead read = readAtConnection(*link);
        ASSERT_EQ(read.infoResult, kDeviceOk);
        state.activeProfileIndex = read.info.activeProfile();
        buildProfileLogic(*link, paths, *lang);
        ASSERT_TRUE(manager->ReloadActiveProfile(false));  // as at the keyboard's arrival
        // Prompts and traffic from setup are dropped, so each test sees only what it causes.
        prompter.shown.clear();
        vkbd->clearTrace();
    }

    // Sets the keyboard's macro capacity through vkbd, then reads the information block again so
    // this side learns the new value; 32 units, for example, is sent as "20".
    void setCapacityUnits(int units) {
        char hexUnits[8];
        std::snprintf(hexUnits, sizeof hexUnits, "%x", units);
        ASSERT_EQ(vkbd->ctl({"info", "capacity", hexUnits}).exitCode, 0);
        InfoBlock info;
        ASSERT_EQ(readInfoBlockAtConnection(*link, info), kDeviceOk);
        // The read just made is kept out of the test's traffic.
        vkbd->clearTrace();
    }

    // The bytes of every macro write, in order.
    std::vector<std::uint8_t> macroBytesSent() const {
        // Each macro write's offset must equal the bytes already gathered, so the writes are
        // contiguous and in order; the payload starts at byte 8 and runs for the write's length.
        std::vector<std::uint8_t> bytes;
        for (const TraceLine& line : requests()) {
            if (line.command() != kWriteMacro) continue;
            EXPECT_EQ(offsetOf(line), static_cast<int>(bytes.size()));
            bytes.insert(bytes.end(), line.bytes.begin() + 8,
                         line.bytes.begin() + 8 + lengthOf(line));
        }
        return bytes;
    }

    // The keyboard's whole macro area as it reads back.
    std::vector<std::uint8_t> keyboardMacroArea() {
        // Sized from the capacity last read, so it covers the whole area.
        std::vector<std::uint8_t> area(state.macroCapacity.load());
        EXPECT_EQ(cmdReadMacro(*link, area.data(), static_cast<std::uint32_t>(area.size())),
                  kDeviceOk);
        return area;
    }

    // Writes raw bytes to the macro area, as a damaged keyboard would hold them.
    void writeMacroArea(const std::vector<std::uint8_t>& bytes) {
        // The guard from lockSequence is held until return, across begin, write and end.
        const auto sequence = link->lockSequence();
        ASSERT_EQ(cmdBeginConfig(*link), kDeviceOk);
        ASSERT_EQ(cmdWriteMacro(*link, bytes.data(), static_cast<std::uint32_t>(bytes.size())),
                  kDeviceOk);
        ASSERT_EQ(cmdEndConfig(*link), kDeviceOk);
    }

    // Reads one profile's layer from the keyboard and copies it into LayerBytes.
    LayerBytes keyboardLayer(int profile) {
        std::uint8_t raw[kLayerBytes];
        EXPECT_EQ(cmdReadKeymap(*link, raw, profile), kDeviceOk);
        LayerBytes layer;
        std::copy(std::begin(raw), std::end(raw), layer.begin());
        return layer;
    }

    // Declared before lang, which SetUp builds from it.
    Registry registry = Registry::forCurrentUser();
    PathTable paths;
    std::unique_ptr<LanguageTables> lang;
};

// With 128 bytes to a unit, two units hold 256 bytes: a 240-byte stream fits only without names
// and draws a warning, 270 bytes fits in no form, zero units refuse any macro, and 32 units take
// the 300-byte stream with names.
TEST_F(ProfileKeyboardTest, MacroStreamFollowsTheCapacity) {
    struct Case {
        const char* what;
        int units;
        std::vector<MacroRecord> macros;
        std::vector<std::string> shown;
        std::size_t streamBytes;  // 0: nothing sent
        bool names;
    };
    const std::vector<MacroRecord> fitsWithoutNames = {macroWith(1, 15, 26), macroWith(2, 15, 27)};
    const Case cases[] = {
        {"240 bytes without names, 300 with",
         2,
         fitsWithoutNames,
         {"EXTRA_PROFILE_SPACE_TIGHT"},
         240,
         false},
        {"270 bytes without names", 2, {macroWith(1, 0, 62)}, {"EXTRA_MACRO_TOO_LONG"}, 0, false},
        {"no macro area", 0, {}, {"EXTRA_MACRO_TOO_LONG"}, 0, false},
        {"room for the names", 32, fitsWithoutNames, {}, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCapacityUnits(c.units);
        prompter.shown.clear();
        working->lock()->macros = c.macros;
        // Pending changes must be set, or apply sends nothing.
        assignments->setPendingChanges(true);

        // Apply succeeds exactly when a stream is sent.
        EXPECT_EQ(assignments->applyToKeyboard(), c.streamBytes != 0);
        EXPECT_EQ(prompter.shown, c.shown);
        // Changes stay pending only when nothing was written.
        EXPECT_EQ(assignments->pendingChanges(), c.streamBytes == 0);
        if (c.streamBytes == 0) {
            EXPECT_TRUE(requests().empty());
            continue;
        }
        // Macro data goes out 56 bytes to a write, rounded up: 240 bytes take 5 writes and 300
        // take 6, followed by seven keymap writes and the end command.
        const std::size_t macroChunks = (c.streamBytes + 55) / 56;
        std::vector<int> expected{kBegin};
        expected.insert(expected.end(), macroChunks, kWriteMacro);
        expected.insert(expected.end(), 7, kWriteKeymap);
        expected.push_back(kEnd);
        EXPECT_EQ(commands(), expected);
        // Also checks that names were dropped or kept as the case requires.
        EXPECT_EQ(macroBytesSent(), *encodeMacroStream(c.macros, c.names));
    }
}

// The edit is made without setting pending changes, so apply reports success yet writes nothing
// and shows nothing.
TEST_F(ProfileKeyboardTest, ApplyWithoutPendingChangesSendsNothing) {
    working->lock()->entries[1].kind = KIND_DISABLED;
    EXPECT_TRUE(assignments->applyToKeyboard());
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(prompter.shown.empty());
}

// With the active profile unknown and its read refused, apply must not write keys to a guessed
// profile.
TEST_F(ProfileKeyboardTest, UnknownActiveProfileWritesNothingAndSaysSo) {
    state.activeProfileIndex = -1;
    ASSERT_EQ(vkbd->ctl({"status", "ff", "3"}).exitCode, 0);  // the information block read fails
    working->lock()->entries[1].kind = KIND_DISABLED;
    assignments->setPendingChanges(true);

    EXPECT_FALSE(assignments->applyToKeyboard());
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"MAIN_NO_ACTIVE_PROFILE"});
    EXPECT_TRUE(assignments->pendingChanges());
    // Only information block reads may have been sent.
    for (const int command : commands()) EXPECT_EQ(command, kReadInfo);
    EXPECT_EQ(state.activeProfileIndex.load(), -1);
}

// vkbd is told profile 1 is active and the index is reset to -1, so the reload must read it from
// the keyboard and write profile 1's cache.
TEST_F(ProfileKeyboardTest, ApplyWritesTheActiveLayerAndTheCache) {
    ASSERT_EQ(vkbd->ctl({"info", "active", "1"}).exitCode, 0);
    state.activeProfileIndex = -1;  // read again from the keyboard
    ASSERT_TRUE(manager->ReloadActiveProfile(false));
    EXPECT_EQ(state.activeProfileIndex.load(), 1);
    const std::string cache = ProfileCachePath(paths, 1);
    ASSERT_TRUE(CheckProfileFile(cache).valid());

    // Working entries hold 512 per profile, so 512 + 1 is profile 1's entry 1.
    working->lock()->entries[512 + 1].kind = KIND_DISABLED;  // Esc in profile 1
    assignments->setPendingChanges(true);
    vkbd->clearTrace();
    ASSERT_TRUE(assignments->applyToKeyboard());
    EXPECT_FALSE(assignments->pendingChanges());
    // Every keymap write falls between 378 and 756, profile 1's span, so profile 0 is left
    // untouched.
    for (const TraceLine& line : requests()) {
        if (line.command() != kWriteKeymap) continue;
        EXPECT_GE(offsetOf(line), 378);
        EXPECT_LT(offsetOf(line), 756);
    }
    // That entry reads back from the keyboard at layer entry 8 as an empty LayerEntry, while
    // profile 0 keeps the default.
    EXPECT_EQ(layerEntryAt(keyboardLayer(1), 8), LayerEntry{});
    EXPECT_EQ(layerEntryAt(keyboardLayer(0), 8), layerEntryAt(state.defaultLayer(), 8));

    // Profile 1's cache file holds the change too.
    auto cached = std::make_unique<WorkingProfile>();
    ASSERT_TRUE(LoadWorkingProfile(*cached, cache));
    EXPECT_EQ(cached->entries[512 + 1].kind, KIND_DISABLED);
}

class ProfileSwitchTest : public ProfileKeyboardTest {
  protected:
    // Every switch test starts on profile 0 with Esc disabled and pending but not yet applied.
    void SetUp() override {
        ProfileKeyboardTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(manager->ReloadActiveProfile(false));  // active 0, its cache written
        working->lock()->entries[1].kind = KIND_DISABLED;  // Esc, not yet applied
        assignments->setPendingChanges(true);
        vkbd->clearTrace();
    }
};

// Answering Yes applies first: the trace opens with the begin command and seven keymap writes, and
// ends by reading and then writing the information block for the switch.
TEST_F(ProfileSwitchTest, YesAppliesTheChangesBeforeSwitching) {
    prompter.answers = {true};
    ASSERT_TRUE(manager->SelectOnboardProfile(2));
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"?PROFILE_SELECT_PROMPT"});

    std::vector<int> sent = commands();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<int>(sent.end() - 2, sent.end()),
              (std::vector<int>{kReadInfo, kWriteInfo}));
    EXPECT_EQ(sent.front(), kBegin);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kWriteKeymap), 7);
    EXPECT_EQ(layerEntryAt(keyboardLayer(0), 8), LayerEntry{});

    EXPECT_EQ(state.activeProfileIndex.load(), 2);
    EXPECT_NE(vkbd->ctl({"status"}).output.find("active-profile: 2"), std::string::npos);
    EXPECT_FALSE(assignments->pendingChanges());
    EXPECT_EQ(working->lock()->entries[1].kind, KIND_DISABLED);
    ASSERT_FALSE(windows.menus.empty());
    // The checked menu position is the profile plus 2: profile 2 is 4 here, profile 1 is 3 and the
    // default item is 2 in the tests below.
    EXPECT_EQ(windows.menus.back().checkedPosition, 4);
}

// No answer is queued; the switch sends only the information block read and write, and the pending
// edit is replaced by the cached KIND_DEFAULT.
TEST_F(ProfileSwitchTest, NoDiscardsTheChangesFromTheCache) {
    ASSERT_TRUE(manager->SelectOnboardProfile(1));
    EXPECT_EQ(commands(), (std::vector<int>{kReadInfo, kWriteInfo}));  // no key data
    EXPECT_EQ(working->lock()->entries[1].kind, KIND_DEFAULT);
    EXPECT_FALSE(assignments->pendingChanges());
    EXPECT_EQ(state.activeProfileIndex.load(), 1);
    EXPECT_EQ(layerEntryAt(keyboardLayer(0), 8), layerEntryAt(state.defaultLayer(), 8));
}

// -1 selects the default menu item: the No answer discards the edit, yet nothing is sent and
// profile 0 stays active.
TEST_F(ProfileSwitchTest, DefaultMenuItemSettlesChangesButKeepsTheProfile) {
    prompter.answers = {false};
    ASSERT_TRUE(manager->SelectOnboardProfile(-1));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(state.activeProfileIndex.load(), 0);
    EXPECT_EQ(working->lock()->entries[1].kind, KIND_DEFAULT);
    EXPECT_EQ(windows.menus.back().checkedPosition, 2);
}

// A 270-byte macro cannot fit in two units, so after Yes the apply fails and the switch stops
// before any request goes out.
TEST_F(ProfileSwitchTest, FailedApplyStopsTheSwitch) {
    working->lock()->macros = {macroWith(1, 0, 62)};
    ASSERT_EQ(vkbd->ctl({"info", "capacity", "2"}).exitCode, 0);
    InfoBlock info;
    ASSERT_EQ(readInfoBlockAtConnection(*link, info), kDeviceOk);
    vkbd->clearTrace();
    prompter.answers = {true};
    EXPECT_FALSE(manager->SelectOnboardProfile(1));
    EXPECT_EQ(prompter.shown,
              (std::vector<std::string>{"?PROFILE_SELECT_PROMPT", "EXTRA_MACRO_TOO_LONG"}));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(state.activeProfileIndex.load(), 0);
    EXPECT_TRUE(assignments->pendingChanges());
}

// Without pending changes the switch asks nothing, and the open dialog's active row follows to
// profile 2.
TEST_F(ProfileSwitchTest, WithoutChangesTheDialogFollowsTheSwitch) {
    assignments->setPendingChanges(false);
    windows.dialogOpen = true;
    ASSERT_TRUE(manager->onProfileButton(2));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(windows.dialogActiveRows, std::vector<int>{2});

    vkbd->clearTrace();
    assignments->setColourSelectionMode(true);
    // Pressing the already active profile writes nothing but still turns colour selection mode
    // off.
    ASSERT_TRUE(manager->onProfileButton(2));  // already active: nothing written
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(assignments->colourSelectionMode());
}

// The switch's information block read is refused, so it fails; with or without the discard prompt
// nothing changes on either side, and the edit survives even after No.
TEST_F(ProfileSwitchTest, RefusedSwitchKeepsEverythingAndSaysSo) {
    struct Case {
        const char* what;
        bool pending;
        std::deque<bool> answers;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"without changes", false, {}, {"MAIN_SWITCH_FAILED"}},
        {"changes discarded", true, {false}, {"?PROFILE_SELECT_PROMPT", "MAIN_SWITCH_FAILED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        working->lock()->entries[1].kind = KIND_DISABLED;
        assignments->setPendingChanges(c.pending);
        prompter.shown.clear();
        prompter.answers = c.answers;
        // The information block read of the switch is refused; the keyboard answers again.
        ASSERT_EQ(vkbd->ctl({"status", "ff", "3"}).exitCode, 0);

        EXPECT_FALSE(manager->SelectOnboardProfile(2));
        EXPECT_EQ(prompter.shown, c.shown);
        EXPECT_EQ(state.activeProfileIndex.load(), 0);
        EXPECT_NE(vkbd->ctl({"status"}).output.find("active-profile: 0"), std::string::npos);
        EXPECT_EQ(windows.menus.back().activeProfile, 0);
        EXPECT_EQ(assignments->pendingChanges(), c.pending);
        EXPECT_EQ(working->lock()->entries[1].kind, KIND_DISABLED);  // nothing discarded
    }
}

TEST_F(ProfileSwitchTest, ASwitchMadeElsewhereIsFollowed) {
    // With the keyboard still on the same profile, only the information block is read and false is
    // returned.
    EXPECT_FALSE(manager->followKeyboardSwitch());  // nothing switched: nothing read again
    EXPECT_EQ(commands(), std::vector<int>{kReadInfo});
    // Meanwhile another program put a macro on the keyboard, and it switched by itself.
    writeMacroArea(*encodeMacroStream(std::vector<MacroRecord>{macroWith(1, 3, 4)}, true));
    ASSERT_EQ(vkbd->ctl({"info", "active", "2"}).exitCode, 0);
    // The keyboard is read again; the unapplied change stays, with profile 0, over it.
    EXPECT_TRUE(manager->followKeyboardSwitch());
    EXPECT_EQ(state.activeProfileIndex.load(), 2);
    EXPECT_EQ(windows.menus.back().activeProfile, 2);
    EXPECT_EQ(working->lock()->entries[1].kind, KIND_DISABLED);
    EXPECT_EQ(working->lock()->macros.size(), 1u);
    EXPECT_TRUE(assignments->pendingChanges());
    EXPECT_EQ(prompter.shown.back(),
              "=" + formatWithText(lang->text("PROFILE_KEYBOARD_CHANGED_EDITS_KEPT"), "1"));
    // Apply writes the change into profile 0 and keeps the macro.
    vkbd->clearTrace();
    ASSERT_TRUE(assignments->applyToKeyboard());
    EXPECT_EQ(layerEntryAt(keyboardLayer(0), 8), LayerEntry{});
    // The image read back from the keyboard still holds exactly the one macro.
    auto captured = readKeyboardImage(*link, u"M");
    EXPECT_EQ(captured.content.macros.size(), 1u);

    // Without changes the keyboard is read again, into the active profile's cache file.
    working->lock()->entries[2].kind = KIND_DISABLED;  // shown, never applied
    ASSERT_EQ(vkbd->ctl({"info", "active", "1"}).exitCode, 0);
    // With no pending changes, following reloads profile 1 from the keyboard, so the unapplied
    // entry 2 reverts while the applied entry 1 stays disabled.
    EXPECT_TRUE(manager->followKeyboard());
    EXPECT_EQ(state.activeProfileIndex.load(), 1);
    EXPECT_EQ(working->lock()->entries[1].kind, KIND_DISABLED);
    EXPECT_EQ(working->lock()->entries[2].kind, KIND_DEFAULT);
    EXPECT_TRUE(fileExists(ProfileCachePath(paths, 1)));
    // Menu position 3 is profile 1.
    EXPECT_EQ(windows.menus.back().checkedPosition, 3);
}

// A keyboard whose macro area is damaged: one macro's name-length byte reads 200, so its
// block runs past the end of the stream.
class DamagedMacroAreaTest : public ProfileKeyboardTest {
  protected:
    // The damage is written after a real apply, so the keys on the keyboard hold a known state and
    // only the macros are damaged.
    void SetUp() override {
        ProfileKeyboardTest::SetUp();
        if (HasFatalFailure()) return;
        // Esc disabled in profile 0, then the damage.
        working->lock()->entries[1].kind = KIND_DISABLED;
        assignments->setPendingChanges(true);
        ASSERT_TRUE(assignments->applyToKeyboard());
        std::vector<std::uint8_t> stream =
            *encodeMacroStream(std::vector<MacroRecord>{macroWith(1, 3, 4)}, true);
        // The block offset is read low byte first from stream bytes 16 and 17; bytes 0x20 and
        // 0x00, for example, give 32, and byte 35 then becomes 200.
        const std::size_t block = stream[16] | (stream[17] << 8);
        stream[block + 3] = 200;
        writeMacroArea(stream);
        // The damaged area as read back, compared against later to show that nothing overwrote it.
        damaged = keyboardMacroArea();
        // Cleared so that each test's reload is what fills the working profile.
        working->lock()->clear();
        prompter.shown.clear();
        vkbd->clearTrace();
    }

    // True when the working profile's image records the macro area as unreadable.
    bool macrosUnreadable() { return working->lock().image().macros == AreaRead::Unreadable; }

    std::vector<std::uint8_t> damaged;
};

// Keys survive, macros come back empty and flagged, and the warning is shown on the first reload
// only.
TEST_F(DamagedMacroAreaTest, ReloadKeepsTheKeysAndTellsOnce) {
    ASSERT_TRUE(manager->ReloadActiveProfile(false));
    EXPECT_EQ(working->lock()->entries[1].kind, KIND_DISABLED);
    EXPECT_TRUE(working->lock()->macros.empty());
    EXPECT_TRUE(macrosUnreadable());
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"PROFILE_MACROS_UNREADABLE"});

    ASSERT_TRUE(manager->ReloadActiveProfile(false));
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(macrosUnreadable());
}

// Apply, reset to defaults and an accepted switch each ask before overwriting the unreadable
// macros; refusing leaves the area, the pending edit and profile 0 as they were.
TEST_F(DamagedMacroAreaTest, WritesOnlyAfterConsent) {
    ASSERT_TRUE(manager->ReloadActiveProfile(false));
    prompter.shown.clear();
    vkbd->clearTrace();
    working->lock()->entries[2].kind = KIND_DISABLED;

    struct Case {
        const char* what;
        std::function<bool()> write;
        std::deque<bool> answers;
        std::vector<std::string> shown;
    };
    const Case refused[] = {
        {"apply",
         [&] {
             assignments->setPendingChanges(true);
             return assignments->applyToKeyboard();
         },
         {false},
         {"?PROFILE_MACROS_OVERWRITE_PROMPT"}},
        {"reset to defaults",
         [&] { return assignments->resetKeysToDefault(false); },
         {true, false},
         {"?MAIN_PROMPT_DEFAULT", "?PROFILE_MACROS_OVERWRITE_PROMPT"}},
        {"switch answered Yes",
         [&] {
             assignments->setPendingChanges(true);
             return manager->SelectOnboardProfile(1);
         },
         {true, false},
         {"?PROFILE_SELECT_PROMPT", "?PROFILE_MACROS_OVERWRITE_PROMPT"}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        prompter.answers = c.answers;
        EXPECT_FALSE(c.write());
        EXPECT_EQ(prompter.shown, c.shown);
        // No macro write may have gone out.
        for (const int command : commands()) EXPECT_NE(command, kWriteMacro);
        EXPECT_EQ(keyboardMacroArea(), damaged);
        EXPECT_TRUE(assignments->pendingChanges());
        EXPECT_TRUE(macrosUnreadable());
        EXPECT_EQ(state.activeProfileIndex.load(), 0);
    }

    // With consent the apply writes a fresh stream carrying the working profile's macros, of which
    // there are none, and a later reload finds the area readable.
    prompter.answers = {true};
    EXPECT_TRUE(assignments->applyToKeyboard());
    EXPECT_FALSE(macrosUnreadable());
    EXPECT_EQ(keyboardMacroArea()[0], 0xAA);  // a sound stream, with the macros shown: none
    EXPECT_TRUE(manager->ReloadActiveProfile(false));
    EXPECT_FALSE(macrosUnreadable());
}

// Restoring from a file asks first whether to go on without a safety copy, then whether to
// overwrite the unreadable macros; No to the second leaves the keyboard and the edits as they
// were.
TEST_F(DamagedMacroAreaTest, RestoreAsksBeforeReplacingUnreadableMacros) {
    auto fromFile = std::make_unique<WorkingProfile>();
    fromFile->entries[512 + 1].kind = KIND_DISABLED;  // Esc in profile 1
    fromFile->macros = {macroWith(1, 2, 2)};
    const std::string file = env.dir().file("restore.tpf");
    ASSERT_TRUE(SaveWorkingProfile(*fromFile, file));

    // No safety copy of a keyboard that cannot be read whole, then the overwrite itself.
    prompter.answers = {true, false};
    EXPECT_FALSE(restoreProfileFile(*context, *assignments, file));
    EXPECT_EQ(prompter.shown, (std::vector<std::string>{"?PROFILE_RESTORE_NO_BACKUP",
                                                        "?PROFILE_MACROS_OVERWRITE_PROMPT"}));
    EXPECT_EQ(keyboardMacroArea(), damaged);
    EXPECT_FALSE(assignments->pendingChanges());  // nothing changed

    // Yes to both writes profile 1's disabled Esc and replaces the damaged area.
    prompter.answers = {true, true};
    EXPECT_TRUE(restoreProfileFile(*context, *assignments, file));
    EXPECT_EQ(layerEntryAt(keyboardLayer(1), 8), LayerEntry{});
    EXPECT_NE(keyboardMacroArea(), damaged);
}

// Restoring writes the keyboard's current profile to a new backup file and trims the old ones.
TEST_F(ProfileKeyboardTest, RestoreKeepsTheKeyboardsProfileInADatedFile) {
    ASSERT_TRUE(manager->ReloadActiveProfile(false));
    working->lock()->entries[512 + 1].kind = KIND_DISABLED;  // Esc in profile 1, on the keyboard
    ASSERT_TRUE(assignments->writeAssignments(true));
    // Ten older backups already there; the oldest goes.
    for (int i = 0; i < 10; ++i) {
        // Names end 20200101-000000 through 20200101-000009, oldest first.
        const std::string old = paths.userFolder + std::string(kRestoreBackupPrefix) +
                                "20200101-00000" + std::to_string(i) + ".tpf";
        ASSERT_TRUE(writeFileAtomically(old, std::string("old")));
    }
    const std::string file = env.dir().file("empty.tpf");
    ASSERT_TRUE(NewProfileImage(file));

    ASSERT_TRUE(restoreProfileFile(*context, *assignments, file));
    // Of eleven backups, a front of 000001 shows that only 000000 was dropped; the last one kept
    // is the new backup, holding profile 1's disabled Esc.
    const std::vector<std::string> kept = restoreBackups(paths.userFolder);
    ASSERT_EQ(kept.size(), kKeptRestoreBackups);
    EXPECT_EQ(std::filesystem::path(kept.front()).filename().string(),
              std::string(kRestoreBackupPrefix) + "20200101-000001.tpf");
    auto before = std::make_unique<WorkingProfile>();
    ASSERT_TRUE(LoadWorkingProfile(*before, kept.back()));
    EXPECT_EQ(before->entries[512 + 1].kind, KIND_DISABLED);
    // The restored empty image put profile 1 back to the default.
    EXPECT_EQ(layerEntryAt(keyboardLayer(1), 8), layerEntryAt(state.defaultLayer(), 8));

    // Undone by restoring the kept file.
    ASSERT_TRUE(restoreProfileFile(*context, *assignments, kept.back()));
    // Restoring the backup brings the disabled Esc back.
    EXPECT_EQ(layerEntryAt(keyboardLayer(1), 8), LayerEntry{});
}

}  // namespace
}  // namespace tessera::test
