/*
 * Keeps the working profile in step with the keyboard's on-board profiles. A reload reads a
 * KeyboardImage and hands it to takeImage. Under the working profile's lock, takeImage carries
 * pending edits over to the new image, writes the active profile's cache file and redraws the key
 * buttons. With the lock released, it then rebuilds the menu and shows its messages.
 * SelectOnboardProfile and applyProfileDialog settle unapplied changes through askSwitchQuestion
 * before switching, and questionOpen_ stops a second question while one is open.
 */
#include "core/profiles/ProfileManager.h"

#include <memory>
#include <mutex>
#include <optional>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileEdits.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

bool ProfileManager::ReloadActiveProfile(bool keepEdits) {
    EnsureUserFolder(context_.paths);
    // A negative index means the active profile is unknown. The image then stays default-built,
    // and takeImage gets -1, so no cache file is written.
    const int n = GetActiveProfileIndex(context_.link);
    KeyboardImage image;
    if (n >= 0) {
        image =
            readKeyboardImage(context_.link, utf8ToUtf16(context_.lang.text("MACRO_NEW_PREFIX")));
    }
    return takeImage(std::move(image), n, keepEdits);
}

bool ProfileManager::takeImage(KeyboardImage image, int active, bool keepEdits) {
    int kept = 0;
    bool activeWhole = false;
    bool keyboardChanged = false;
    std::string newlyUnreadableLayers;
    bool macrosNewlyUnreadable = false;
    std::string cacheNotSaved;
    {
        const auto working = context_.working.lock();
        const KeyboardImage& old = working.image();
        // Edits are worked out only when they are kept and some are pending. Otherwise the empty
        // set makes the working profile the plain new image.
        const ProfileEdits edits = keepEdits && assignments_.pendingChanges()
                                       ? editsBetween(old.content, *working)
                                       : ProfileEdits{};
        // Only entries and macros are compared. The edits-kept message depends on this, not on any
        // change in what was readable.
        keyboardChanged = old.content.entries != image.content.entries ||
                          old.content.macros != image.content.macros;
        std::array<bool, 3> newlyUnreadable{};
        for (std::size_t p = 0; p < image.layers.size(); ++p) {
            // Only a change from readable to unreadable counts, so a layer that stays unreadable
            // across reloads is named once.
            newlyUnreadable[p] =
                image.layers[p] == AreaRead::Unreadable && old.layers[p] != AreaRead::Unreadable;
        }
        newlyUnreadableLayers = profileList(newlyUnreadable);
        macrosNewlyUnreadable =
            image.macros == AreaRead::Unreadable && old.macros != AreaRead::Unreadable;
        working.takeImage(std::move(image), edits);
        kept = edits.count();
        const KeyboardImage& now = working.image();
        // The cache file mirrors the keyboard, never a partial read of it.
        if (active >= 0 && now.whole()) {
            // SaveWorkingProfile takes a non-const profile, because encoding stores text offsets
            // in its entries. It is given a copy, so the image's content is not touched.
            auto copy = std::make_unique<WorkingProfile>(now.content);
            const std::string cache = ProfileCachePath(context_.paths, active);
            if (!SaveWorkingProfile(*copy, cache)) cacheNotSaved = cache;
        }
        activeWhole =
            active >= 0 && now.layers[static_cast<std::size_t>(active)] == AreaRead::Whole;
        context_.windows.refreshKeyButtons();
    }
    // This runs after the lock is released. The messages below are shown without the working
    // profile held.
    assignments_.setPendingChanges(kept > 0);
    RebuildProfileMenu();
    if (!newlyUnreadableLayers.empty()) {
        context_.prompter.showText(formatWithText(context_.lang.text(profile_text::kKeysUnreadable),
                                                  newlyUnreadableLayers));
    }
    if (macrosNewlyUnreadable) context_.prompter.showMessage(profile_text::kMacrosUnreadable);
    if (!cacheNotSaved.empty()) {
        context_.prompter.showText(
            formatWithText(context_.lang.text(profile_text::kCacheWriteFailed), cacheNotSaved));
    }
    // Kept edits are mentioned only when the keyboard's content really differs from before.
    if (kept > 0 && keyboardChanged) {
        context_.prompter.showText(
            formatWithText(context_.lang.text(profile_text::kEditsKept), std::to_string(kept)));
    }
    return activeWhole;
}

bool ProfileManager::followKeyboard() {
    // Clearing the index first means the check below passes only if a value was stored during this
    // reload.
    context_.link.keyboard().activeProfileIndex = -1;
    // Unapplied changes stay, laid over what the keyboard holds now.
    ReloadActiveProfile(true);
    return context_.link.keyboard().activeProfileIndex.load() >= 0;
}

bool ProfileManager::followKeyboardSwitch() {
    InfoBlock info;
    if (cmdReadInfo(context_.link, info.bytes) != kDeviceOk) return false;
    // The keyboard reports the profile already shown: nothing is reloaded.
    if (info.activeProfile() == context_.link.keyboard().activeProfileIndex.load()) return false;
    followKeyboard();
    return true;
}

void ProfileManager::discardChanges() {
    const auto working = context_.working.lock();
    *working = working.image().content;
}

bool ProfileManager::switchTo(int n) {
    if (SetActiveProfileIndex(context_.link, n) == kDeviceOk) return true;
    // Refused or not answered: show the profile the keyboard really has active.
    GetActiveProfileIndex(context_.link);
    context_.prompter.showMessage(profile_text::kSwitchFailed);
    return false;
}

std::optional<bool> ProfileManager::askSwitchQuestion() {
    // A second switch while the question is open waits for its answer: refused.
    if (questionOpen_) return std::nullopt;
    // The flag stays set while askYesNo waits for the user.
    questionOpen_ = true;
    const bool apply = context_.prompter.askYesNo(profile_text::kSwitchQuestion);
    questionOpen_ = false;
    return apply;
}

bool ProfileManager::SelectOnboardProfile(int n) {
    // 3 and above become 0. A negative n passes through and only settles changes.
    if (n >= kOnboardProfiles) n = 0;
    if (context_.windows.openCompositeEditors() > 0) {
        context_.prompter.showMessage(profile_text::kEditorOpen);
        return false;
    }
    bool switched = true;
    // Pending key changes, or an enabled Apply in the profile dialog, both lead to the question.
    if (assignments_.pendingChanges() || context_.windows.profileDialogApplyEnabled()) {
        const std::optional<bool> apply = askSwitchQuestion();
        if (!apply) return false;
        if (*apply) {
            // Changes that did not reach the keyboard stay with the profile they belong to.
            if (!assignments_.applyToKeyboard()) return false;
            if (n >= 0) switched = switchTo(n);
        } else {
            // Switch before discarding: a refused switch keeps the changes.
            if (n >= 0) switched = switchTo(n);
            // Changes are discarded only after a successful switch. A refused switch keeps them.
            if (switched) {
                assignments_.setPendingChanges(false);
                discardChanges();
            }
        }
    } else if (n >= 0) {
        switched = switchTo(n);
        if (switched && context_.windows.profileDialogOpen()) {
            context_.windows.profileDialogShowActive(n);
        }
    }
    {
        // The key buttons are redrawn under the working profile's lock, as in takeImage.
        const auto working = context_.working.lock();
        context_.windows.refreshKeyButtons();
    }
    RebuildProfileMenu();
    return switched;
}

bool ProfileManager::onProfileButton(int p) {
    // The switch runs only when p is not already active. A refused switch returns before colour
    // selection mode changes.
    if (GetActiveProfileIndex(context_.link) != p && !SelectOnboardProfile(p)) return false;
    assignments_.setColourSelectionMode(false);
    const auto working = context_.working.lock();
    context_.windows.refreshKeyButtons();
    return true;
}

ProfileMenuModel ProfileManager::RebuildProfileMenu() {
    ProfileMenuModel menu = buildProfileMenu(context_.lang, context_.paths,
                                             context_.link.keyboard().activeProfileIndex.load());
    context_.windows.profileMenuChanged(menu);
    return menu;
}

bool ProfileManager::applyProfileDialog(AppSettings& settings, std::span<const ProfileListRow> rows,
                                        int checkedRow) {
    // The reload below replaces the working profile: unapplied key changes are applied or
    // discarded first, as for a switch.
    if (assignments_.pendingChanges()) {
        const std::optional<bool> apply = askSwitchQuestion();
        // An empty answer or a failed apply stops here. "No" goes on, and the reload below with
        // keepEdits false drops the changes.
        if (!apply || (*apply && !assignments_.applyToKeyboard())) return false;
    }
    // The list is stored before the switch, whatever the switch does.
    const bool stored = writeProfileList(settings, rows);
    // Rows beyond the first three have no on-board profile to switch to.
    if (checkedRow >= 0 && checkedRow < kOnboardProfiles) switchTo(checkedRow);
    // The reload runs even when no row is checked or the switch was refused.
    ReloadActiveProfile(false);
    return stored;
}

}  // namespace tessera
