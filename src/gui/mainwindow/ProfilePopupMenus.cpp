/*
 * Builds the main window's two popup menus from scratch. The profile menu comes from a
 * ProfileMenuModel's items, and the button menu from two fixed commands with captions from the
 * language tables. Each action stores its command id as data and passes it to the caller's
 * onCommand when triggered.
 */
#include "gui/mainwindow/ProfilePopupMenus.h"

#include <QAction>
#include <QMenu>

#include "core/lang/LanguageTables.h"
#include "core/profiles/ProfileMenu.h"
#include "gui/mainwindow/PrivateMessages.h"

namespace tessera {

void fillProfileMenu(QMenu& menu, const ProfileMenuModel& model,
                     const std::function<void(int)>& onCommand) {
    // Clearing first keeps repeated fills from stacking actions; Qt deletes the cleared actions
    // the menu owns.
    menu.clear();
    for (const ProfileMenuItem& item : model.items) {
        if (item.separator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.commandId);
        action->setCheckable(true);
        action->setChecked(item.checked);
        const int id = item.commandId;
        // The id and callback are copied into the lambda, so it does not depend on the loop item.
        // The menu is the context, so the connection ends with the menu.
        QObject::connect(action, &QAction::triggered, &menu, [onCommand, id] { onCommand(id); });
    }
}

void fillButtonMenu(QMenu& menu, const LanguageTables& lang,
                    const std::function<void(int)>& onCommand) {
    menu.clear();
    const std::pair<int, const char*> items[] = {
        {msg::kCmdRestore, "MENU_1"},
        {msg::kCmdBackup, "MENU_2"},
    };
    for (const auto& [id, key] : items) {
        // Captions are looked up at each fill, so they follow the language in use when the menu is
        // filled.
        QAction* action = menu.addAction(QString::fromStdString(lang.text(key)));
        action->setData(id);
        const int command = id;
        QObject::connect(action, &QAction::triggered, &menu,
                         [onCommand, command] { onCommand(command); });
    }
}

}  // namespace tessera
