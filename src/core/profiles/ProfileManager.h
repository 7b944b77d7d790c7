#pragma once
// The on-board profiles as the main window, the profile menu and the profile manager dialog
// switch them: reloading the working profile from the keyboard, switching with its
// questions, the profile menu, and the dialog's Apply.

#include <optional>
#include <span>

#include "core/profiles/KeyboardImage.h"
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

    // Reads the keyboard's image (the three layers and the macros) afresh. With keepEdits,
    // pending edits are laid over the new image and kept pending ("The keyboard changed;
    // your N unapplied changes are kept" when it changed); without, the working profile
    // becomes the image and nothing is pending. Areas that could not be read are shown
    // empty and named once ("PROFILE_KEYS_UNREADABLE", "PROFILE_MACROS_UNREADABLE"); the
    // active profile's cache file is written only from an image read whole. The key
    // buttons and the profile menu are refreshed. True when the active profile's layer was
    // read whole.
    bool ReloadActiveProfile(bool keepEdits);

    // Something outside changed the keyboard (a keyboard arrived, the command-line tool, its
    // own profile key): reads the active profile and the image afresh; unapplied edits are
    // kept, each with the profile it was made in. True when the keyboard named its active
    // profile.
    bool followKeyboard();
    // The same, only when the keyboard names another active profile than the one shown
    // (after it reported a change of its own). True when it had switched.
    bool followKeyboardSwitch();

    // Makes on-board profile n active (3 and above count as 0; a negative n keeps the active
    // profile and only settles pending changes). Refused with "PROFILE_SEELCT_PROMPT2" while
    // a composite editor is open. With unapplied changes asks "PROFILE_SELECT_PROMPT": Yes
    // applies them first (a failed apply stops the switch), No reloads the profile's cache
    // file once the keyboard has switched. No key data is read from the keyboard. A switch
    // the keyboard refuses says so ("MAIN_SWITCH_FAILED") and shows the profile the
    // keyboard really has active; unapplied changes then stay. True when the switch was made.
    bool SelectOnboardProfile(int n);

    // Profile button p (0..2), after the lighting panel has turned to page p: switches when p
    // is not the active profile, then turns ColourSelectionMode off and redraws the keys.
    // False when the switch was refused or failed.
    bool onProfileButton(int p);

    // Builds the profile menu for the active profile and hands it to the windows.
    ProfileMenuModel RebuildProfileMenu();

    // The profile manager dialog's Apply: settles unapplied key changes as a switch does,
    // stores the list in the settings, makes the checked row's profile active (rows 0..2
    // only; -1 for none), reloads the working profile and the menu. False when the list could
    // not be stored or the changes could not be settled.
    bool applyProfileDialog(AppSettings& settings, std::span<const ProfileListRow> rows,
                            int checkedRow);

  private:
    // Discards the user's edits: the working profile becomes the keyboard's image again.
    void discardChanges();
    // Makes `image` the keyboard's image; see ReloadActiveProfile.
    bool takeImage(KeyboardImage image, int active, bool keepEdits);
    // SetActiveProfileIndex, saying so when the keyboard refuses.
    bool switchTo(int n);
    // "PROFILE_SELECT_PROMPT": true for Yes; empty while the question is already open.
    std::optional<bool> askSwitchQuestion();

    ProfileContext& context_;
    KeyAssignments& assignments_;
    bool questionOpen_ = false;
};

}  // namespace tessera
