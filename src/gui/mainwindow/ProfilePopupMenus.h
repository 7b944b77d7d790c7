#pragma once
// The main window's two small menus: the profile menu (9000 "DEFAULT_PROFILE_NAME", a
// separator, 9001..9003 the on-board profiles' cache files, the active one checked) and the
// button menu behind 1139 (32776 restore "MENU_1", 32777 backup "MENU_2"). Both are filled
// afresh each time, so their texts follow the current language.

#include <functional>

class QMenu;

namespace tessera {

class LanguageTables;
struct ProfileMenuModel;

void fillProfileMenu(QMenu& menu, const ProfileMenuModel& model,
                     const std::function<void(int)>& onCommand);
void fillButtonMenu(QMenu& menu, const LanguageTables& lang,
                    const std::function<void(int)>& onCommand);

}  // namespace tessera
