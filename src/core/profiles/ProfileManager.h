#pragma once
// The on-board profiles as the main window, the profile menu and the profile manager dialog
// switch them: reloading the working profile from the keyboard, switching with its
// questions, the profile menu, and the dialog's Apply.

#include <span>

#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileList.h"
#include "core/profiles/ProfileMenu.h"

namespace tessera {

class AppSettings;
class KeyAssignments;

class ProfileManager {
  public:
    ProfileManager(ProfileContext& context, KeyAssignments& assignments)
        : context_(context), assignments_(assignments) {}

    // Captures the active profile from the keyboard into its cache file and loads that into
    // the working profile; with no known active profile, or when the capture fails, the
    // working profile becomes empty. The key buttons are refreshed; PendingChanges is cleared
    // unless keepApplyState. True when the keyboard's profile was loaded.
    bool ReloadActiveProfile(bool keepApplyState);

    // Makes on-board profile n active (3 and above count as 0; a negative n keeps the active
    // profile and only settles pending changes). Refused with "PROFILE_SEELCT_PROMPT2" while
    // a composite editor is open. With unapplied changes asks "PROFILE_SELECT_PROMPT": Yes
    // applies them first (a failed apply stops the switch), No reloads the profile's cache
    // file. No key data is read from the keyboard. A switch the keyboard did not take shows
    // "MAIN_SWITCH_FAILED" and reads the active profile again. True when the switch was made.
    bool SelectOnboardProfile(int n);

    // Profile button p (0..2), after the lighting panel has turned to page p: switches when p
    // is not the active profile, then turns ColourSelectionMode off and redraws the keys.
    // False when the switch was refused or failed.
    bool onProfileButton(int p);

    // Builds the profile menu for the active profile and hands it to the windows.
    ProfileMenuModel RebuildProfileMenu();

    // The profile manager dialog's Apply: stores the list in the settings, makes the checked
    // row's profile active (rows 0..2 only; -1 for none), reloads the working profile and the
    // menu. False when the list could not be stored.
    bool applyProfileDialog(AppSettings& settings, std::span<const ProfileListRow> rows,
                            int checkedRow);

  private:
    // Discards the working profile's changes: the active profile's cache file again, or the
    // keyboard's profile when there is no usable cache.
    void discardChanges();

    ProfileContext& context_;
    KeyAssignments& assignments_;
    bool questionOpen_ = false;
};

}  // namespace tessera
