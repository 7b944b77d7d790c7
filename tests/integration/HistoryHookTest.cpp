// The window's history hook against a real virtual keyboard, set up as the window sets it up:
// before each write the state keeper keeps the keyboard's state, taking the working profile's
// lock, which Apply holds around its own write. The working profile's lock comes before the
// keyboard's everywhere, so the hook must never run where the keyboard's lock is already held.
// Named Threads*: also run under ThreadSanitizer, which reports two locks taken in both orders.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceLinkFixture.h"
#include "core/device/ConnectionRead.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingArrival.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingTransaction.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/snapshot/KeyboardStateKeeper.h"
#include "core/snapshot/SnapshotHistory.h"
#include "support/ProfileRecorders.h"

namespace tessera::test {
namespace {

constexpr int kSlotA = 0x01E;

class ThreadsHistoryHook : public DeviceLinkFixture, protected RecordedProfileLogic {
  protected:
    void SetUp() override {
        DeviceLinkFixture::SetUp();
        if (HasFatalFailure()) return;
        paths = PathTable::forExecutable(programFolder() + "/tessera");
        ASSERT_TRUE(seedUserModeFiles(paths));
        lang = std::make_unique<LanguageTables>(paths.exeFolder, registry);
        const ConnectionRead read = readAtConnection(*link);
        ASSERT_EQ(read.infoResult, kDeviceOk);
        state.activeProfileIndex = read.info.activeProfile();
        buildProfileLogic(*link, paths, *lang);
        ASSERT_TRUE(manager->ReloadActiveProfile(false));  // the keys, read whole
        keeper = std::make_unique<KeyboardStateKeeper>(*link, *working, *lang, paths, history);
        link->setBeforeWrite([this](DeviceLink::WriteArea) {
            heldAtHook.push_back(link->sequenceHeldHere());
            std::string problem;
            EXPECT_EQ(keeper->keep("a write", problem), KeepOutcome::Kept) << problem;
        });
    }

    Registry registry = Registry::forCurrentUser();
    PathTable paths;
    std::unique_ptr<LanguageTables> lang;
    SnapshotHistory history{env.stateHome() + "/history/"};
    std::unique_ptr<KeyboardStateKeeper> keeper;
    std::vector<bool> heldAtHook;  // whether this thread held the keyboard's lock, per run
};

TEST_F(ThreadsHistoryHook, RunsBeforeTheKeyboardIsLockedAndKeepsWhatEachWriteReplaces) {
    struct Case {
        const char* name;
        std::function<void()> write;
        std::size_t hooks;  // runs of the hook
        std::size_t kept;   // new history entries
    };
    const Case cases[] = {
        {"a lighting write",
         [&] {
             // vkbd starts at brightness 2
             EXPECT_EQ(LightingTransaction().param(field::kBrightness, {4}).send(*link), kDeviceOk);
         },
         1, 1},
        // Apply holds the working profile's lock while it writes.
        {"Apply",
         [&] {
             {
                 const auto locked = working->lock();
                 KeyEntry& entry = locked->entries[static_cast<std::size_t>(
                     state.activeProfileIndex * kKeyEntriesPerBlock + kSlotA)];
                 entry.kind = KIND_KEY;
                 entry.value = 0x030;  // B
             }
             assignments->setPendingChanges(true);
             EXPECT_TRUE(assignments->applyToKeyboard());
         },
         1, 1},
        // The arrival's colour page goes out inside the read's own sequence: it only makes the
        // keyboard's page follow the user-mode files, which a history entry holds anyway.
        {"the arrival's colour page",
         [&] {
             KeyColourModel colours(paths);
             LightingBlock block;
             EXPECT_EQ(readLightingOnArrival(*link, block, colours, paths.userIni), 0);
             EXPECT_TRUE(state.colourPageSent.load());
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heldAtHook.clear();
        const std::size_t entries = history.entries().size();
        c.write();
        EXPECT_EQ(heldAtHook, std::vector<bool>(c.hooks, false));
        EXPECT_EQ(history.entries().size(), entries + c.kept);
    }
}

}  // namespace
}  // namespace tessera::test
