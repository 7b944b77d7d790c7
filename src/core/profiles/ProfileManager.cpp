#include "core/profiles/ProfileManager.h"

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
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

bool ProfileManager::ReloadActiveProfile(bool keepApplyState) {
    EnsureUserFolder(context_.paths);
    const int n = GetActiveProfileIndex(context_.link);
    const std::string cache = n >= 0 ? ProfileCachePath(context_.paths, n) : std::string();
    const KeyboardCapture capture =
        n >= 0 ? CaptureKeyboardProfile(context_.link, cache,
                                        utf8ToUtf16(context_.lang.text("MACRO_NEW_PREFIX")))
               : KeyboardCapture{};
    bool loaded = false;
    bool newlyUnreadable = false;
    {
        const auto working = context_.working.lock();
        const bool wasUnreadable = working->macrosUnreadable;
        // A failed load leaves the working profile empty, as when nothing was captured.
        if (capture.written()) {
            loaded = LoadWorkingProfile(*working, cache);
        } else {
            NewProfileImage(*working);
        }
        // With a keyboard there, macros that were not read must not be taken for "none".
        working->macrosUnreadable =
            n >= 0 && (!loaded || capture.outcome == CaptureOutcome::MacrosUnreadable);
        newlyUnreadable = working->macrosUnreadable && !wasUnreadable;
        context_.windows.refreshKeyButtons();
    }
    if (!keepApplyState) assignments_.setPendingChanges(false);
    RebuildProfileMenu();
    if (newlyUnreadable) context_.prompter.showMessage(profile_text::kMacrosUnreadable);
    return loaded;
}

bool ProfileManager::followKeyboard() {
    context_.link.keyboard().activeProfileIndex = -1;
    if (!assignments_.pendingChanges()) return ReloadActiveProfile(false);
    // Unapplied changes stay in the working profile; only the profile shown follows.
    const int active = GetActiveProfileIndex(context_.link);
    {
        const auto working = context_.working.lock();
        context_.windows.refreshKeyButtons();
    }
    RebuildProfileMenu();
    return active >= 0;
}

bool ProfileManager::followKeyboardSwitch() {
    InfoBlock info;
    if (cmdReadInfo(context_.link, info.bytes) != kDeviceOk) return false;
    if (info.activeProfile() == context_.link.keyboard().activeProfileIndex.load()) return false;
    followKeyboard();
    return true;
}

void ProfileManager::discardChanges(int profile) {
    if (profile < 0) return;
    const auto working = context_.working.lock();
    const bool unreadable = working->macrosUnreadable;
    if (LoadWorkingProfile(*working, ProfileCachePath(context_.paths, profile))) {
        working->macrosUnreadable = unreadable;  // the cache holds no more than was read
    } else {
        ReloadActiveProfile(false);
    }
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
    questionOpen_ = true;
    const bool apply = context_.prompter.askYesNo(profile_text::kSwitchQuestion);
    questionOpen_ = false;
    return apply;
}

bool ProfileManager::SelectOnboardProfile(int n) {
    if (n >= kOnboardProfiles) n = 0;
    if (context_.windows.openCompositeEditors() > 0) {
        context_.prompter.showMessage(profile_text::kEditorOpen);
        return false;
    }
    bool switched = true;
    if (assignments_.pendingChanges() || context_.windows.profileDialogApplyEnabled()) {
        const std::optional<bool> apply = askSwitchQuestion();
        if (!apply) return false;
        if (*apply) {
            // Changes that did not reach the keyboard stay with the profile they belong to.
            if (!assignments_.applyToKeyboard()) return false;
            if (n >= 0) switched = switchTo(n);
        } else {
            // Switch before discarding: a refused switch keeps the changes.
            const int previous = GetActiveProfileIndex(context_.link);
            if (n >= 0) switched = switchTo(n);
            if (switched) {
                assignments_.setPendingChanges(false);
                discardChanges(previous);
            }
        }
    } else if (n >= 0) {
        switched = switchTo(n);
        if (switched && context_.windows.profileDialogOpen()) {
            context_.windows.profileDialogShowActive(n);
        }
    }
    {
        const auto working = context_.working.lock();
        context_.windows.refreshKeyButtons();
    }
    RebuildProfileMenu();
    return switched;
}

bool ProfileManager::onProfileButton(int p) {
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
        if (!apply || (*apply && !assignments_.applyToKeyboard())) return false;
    }
    const bool stored = writeProfileList(settings, rows);
    // Rows beyond the first three have no on-board profile to switch to.
    if (checkedRow >= 0 && checkedRow < kOnboardProfiles) switchTo(checkedRow);
    ReloadActiveProfile(false);
    return stored;
}

}  // namespace tessera
