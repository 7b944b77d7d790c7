/*
 * Builds the profile menu model: the default item, a separator, then one item per on-board profile
 * named after its cache file, with the active profile's item checked and its text reused for the
 * profile button.
 */
#include "core/profiles/ProfileMenu.h"

#include "core/lang/LanguageTables.h"
#include "core/profiles/ActiveProfile.h"

namespace tessera {

ProfileMenuModel buildProfileMenu(const LanguageTables& lang, const PathTable& paths,
                                  int activeProfile) {
    ProfileMenuModel menu;
    menu.items.push_back({kProfileMenuDefaultCommand, lang.text("DEFAULT_PROFILE_NAME"), false});
    menu.items.push_back({0, {}, false});
    for (int n = 0; n < kOnboardProfiles; ++n) {
        const std::string path = ProfileCachePath(paths, n);
        // For a path without '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole
        // path becomes the name.
        menu.items.push_back(
            {kProfileMenuFirstCommand + n, path.substr(path.find_last_of('/') + 1), false});
    }
    const bool known = activeProfile >= 0 && activeProfile < kOnboardProfiles;
    menu.activeProfile = known ? activeProfile : -1;
    // Items 0 and 1 are the default entry and the separator, so profile 1 sits at position 3; an
    // unknown profile checks the default entry.
    menu.checkedPosition = known ? activeProfile + 2 : 0;
    ProfileMenuItem& checked = menu.items[static_cast<std::size_t>(menu.checkedPosition)];
    checked.checked = true;
    menu.buttonCaption = checked.text;
    menu.buttonTooltip = lang.text("PROFILE_TIP") + checked.text;
    return menu;
}

bool isProfileMenuCommand(int commandId) {
    return commandId >= kProfileMenuDefaultCommand && commandId <= kProfileMenuLastCommand;
}

int profileOfMenuCommand(int commandId) {
    return commandId - kProfileMenuFirstCommand;
}

}  // namespace tessera
