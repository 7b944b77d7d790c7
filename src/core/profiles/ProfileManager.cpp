#include "core/profiles/ProfileManager.h"

#include <mutex>

#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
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
    const bool captured =
        n >= 0 && CaptureKeyboardProfile(context_.link, cache,
                                         utf8ToUtf16(context_.lang.text("MACRO_NEW_PREFIX")));
    bool loaded = false;
    {
        const auto working = context_.working.lock();
        // A failed load leaves the working profile empty, as when nothing was captured.
        if (captured) {
            loaded = LoadWorkingProfile(*working, cache);
        } else {
            NewProfileImage(*working);
        }
        context_.windows.refreshKeyButtons();
    }
    if (!keepApplyState) assignments_.setPendingChanges(false);
    return loaded;
}

void ProfileManager::discardChanges() {
    const int active = GetActiveProfileIndex(context_.link);
    if (active < 0) return;
    const auto working = context_.working.lock();
    if (!LoadWorkingProfile(*working, ProfileCachePath(context_.paths, active))) {
        ReloadActiveProfile(false);
    }
}

bool ProfileManager::SelectOnboardProfile(int n) {
    if (n >= kOnboardProfiles) n = 0;
    if (context_.windows.openCompositeEditors() > 0) {
        context_.prompter.showMessage(profile_text::kEditorOpen);
        return false;
    }
    bool switched = true;
    if (assignments_.pendingChanges() || context_.windows.profileDialogApplyEnabled()) {
        // A second switch while the question is open waits for its answer: refused.
        if (questionOpen_) return false;
        questionOpen_ = true;
        const bool apply = context_.prompter.askYesNo(profile_text::kSwitchQuestion);
        questionOpen_ = false;
        if (apply) {
            // Changes that did not reach the keyboard stay with the profile they belong to.
            if (!assignments_.applyToKeyboard()) return false;
        } else {
            assignments_.setPendingChanges(false);
            discardChanges();
        }
        if (n >= 0) switched = SetActiveProfileIndex(context_.link, n) == kDeviceOk;
    } else if (n >= 0) {
        switched = SetActiveProfileIndex(context_.link, n) == kDeviceOk;
        if (switched && context_.windows.profileDialogOpen()) {
            context_.windows.profileDialogShowActive(n);
        }
    }
    if (!switched) {
        context_.prompter.showMessage(profile_text::kSwitchFailed);
        // Show the profile the keyboard has active now, as far as it still answers.
        GetActiveProfileIndex(context_.link);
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
    const bool stored = writeProfileList(settings, rows);
    // Rows beyond the first three have no on-board profile to switch to.
    if (checkedRow >= 0 && checkedRow < kOnboardProfiles) {
        SetActiveProfileIndex(context_.link, checkedRow);
    }
    ReloadActiveProfile(false);
    RebuildProfileMenu();
    return stored;
}

}  // namespace tessera
