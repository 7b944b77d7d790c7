#pragma once
// The profile menu (shown from the tray icon) as a model the window turns into a popup
// menu, and the caption and tooltip it gives the main window's profile button.

#include <string>
#include <vector>

namespace tessera {

class LanguageTables;
struct PathTable;

inline constexpr int kProfileMenuDefaultCommand = 9000;  // "DEFAULT_PROFILE_NAME"
inline constexpr int kProfileMenuFirstCommand = 9001;    // 9001..9003: on-board profiles 0..2
inline constexpr int kProfileMenuLastCommand = 9200;     // commands up to here select a profile

struct ProfileMenuItem {
    int commandId = 0;  // 0 for the separator
    std::string text;
    bool checked = false;
    bool separator() const { return commandId == 0; }
};

struct ProfileMenuModel {
    // 9000 "DEFAULT_PROFILE_NAME", a separator, 9001..9003 the cache files' names.
    std::vector<ProfileMenuItem> items;
    int activeProfile = -1;     // 0..2, -1 unknown: the profile buttons show the same
    int checkedPosition = 0;    // active profile + 2, or 0 while it is unknown
    std::string buttonCaption;  // the checked item's text
    std::string buttonTooltip;  // "PROFILE_TIP" followed by the caption
};

ProfileMenuModel buildProfileMenu(const LanguageTables& lang, const PathTable& paths,
                                  int activeProfile);

// Commands 9000..9200 select an on-board profile: command - 9001, so 9000 gives -1 (ask
// about pending changes but keep the profile) and SelectOnboardProfile takes 3 and above as 0.
bool isProfileMenuCommand(int commandId);
int profileOfMenuCommand(int commandId);

}  // namespace tessera
