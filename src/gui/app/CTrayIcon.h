#pragma once
// The notification-area icon: icon 128 (no keyboard), 141 (keyboard attached) or 142 (busy),
// the tooltip (cut to 127 characters) and the menu: Open (bold, the default), the three
// on-board profiles as radio items marking the active one, About, Start at login (a check
// item), "tell me when the keyboard switches profile" (a check item) and Exit, re-labelled
// from the language before each display. A double-click (a StatusNotifier host's activation)
// is Open.
//
// The icon is shown whenever a notification area exists: a StatusNotifier host (our own item
// on the session bus) or else an XEmbed tray manager (QSystemTrayIcon); it appears when the
// panel starts after the program and again when the panel restarts. Without any the program
// runs without an icon and says once, in a desktop notification, how to open the window.

#include <QIcon>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "core/platform/AutostartEntry.h"

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;

namespace tessera {

class AppSettings;
class DesktopNotification;
class StatusNotifierItem;
class TrayHostWatcher;

class CTrayIcon : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTooltipLimit = 127;

    // `iconFolder` holds "icon128.png", "icon141.png", "icon142.png"; an icon missing there
    // is drawn instead. `menuText` gives the text of a language key when the menu opens.
    CTrayIcon(QString iconFolder, std::function<QString(const char*)> menuText,
              QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Shows the icon with the tooltip whenever a notification area exists, from now on; true
    // when it is shown at once (with a session bus, once the bus has answered).
    bool create(const QString& tooltip, int iconId);
    // Shows another icon; the same one again is skipped.
    void setIcon(int iconId);
    // Takes the icon away for good (the exit command).
    void remove();

    // The icon is shown in a notification area.
    bool exists() const;
    int shownIconId() const { return shownIcon_; }
    QString tooltip() const;
    QMenu* menu() const { return menu_; }
    // The XEmbed icon while one is shown, the StatusNotifier item while one is exported.
    QSystemTrayIcon* systemTrayIcon() const { return tray_; }
    StatusNotifierItem* statusNotifierItem() const { return item_; }
    TrayHostWatcher* hostWatcher() const { return watcher_; }

    // The icon as shown for an id (the skin's picture or a drawn stand-in).
    QIcon iconFor(int iconId);
    static QString cutTooltip(const QString& text);
    // Re-labels the items from the language and checks "Start at login" when the autostart
    // entry exists (also done before each display).
    void relabelMenu();
    // Writes or removes the autostart entry for this program; a failure is told to the user
    // and the item shows what is really there.
    void setStartAtLogin(bool on);
    // Tests point the entry elsewhere.
    void setAutostartEntry(AutostartEntry entry) { autostart_ = std::move(entry); }
    // Where "tell me when the keyboard switches profile" is kept (off when never set).
    void setSettings(AppSettings* settings);

    // Marks the active on-board profile (0..2); -1 (no keyboard) disables the three items.
    void setActiveProfile(int profile);
    // The keyboard switched to `profile` by itself: a notification when the user asked for it
    // (the mark follows through setActiveProfile).
    void keyboardSwitchedProfile(int profile);
    // Without a notification area, tells the user once in this session how to open the window
    // (decided once the bus has said whether a StatusNotifier host is there).
    void noticeIfNoTray();
    // Tells the user of something done while no window of the program shows it, in a desktop
    // notification whose action opens the window.
    void tell(const QString& text);

  signals:
    // 32771 Open, 32773 About, 32774 Exit, 9001..9003 the on-board profiles.
    void command(int commandId);

  private:
    void buildMenu();
    void onStatusNotifierHost(bool present);
    void onXEmbedTray(bool present);
    void followXEmbed();
    void showOnXEmbed();
    bool notifyOnSwitch() const;
    void setNotifyOnSwitch(bool on);
    DesktopNotification* notification();

    QString iconFolder_;
    std::function<QString(const char*)> menuText_;
    TrayHostWatcher* watcher_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    StatusNotifierItem* item_ = nullptr;
    DesktopNotification* notification_ = nullptr;
    AppSettings* settings_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
    std::array<QAction*, 3> profiles_{};
    QActionGroup* profileGroup_ = nullptr;
    QAction* about_ = nullptr;
    QAction* startAtLogin_ = nullptr;
    QAction* notifySwitch_ = nullptr;
    QAction* exit_ = nullptr;
    AutostartEntry autostart_;
    QString tooltip_;
    int shownIcon_ = 0;
    int activeProfile_ = -1;
    bool wanted_ = false;
    bool noticeWanted_ = false;
    bool noticeSent_ = false;
    std::map<int, QIcon> icons_;
};

}  // namespace tessera
