#pragma once
// The notification-area icon: icon 128 (no keyboard), 141 (keyboard attached) or 142 (busy),
// the tooltip (cut to 127 characters) and the menu Open (bold, the default) / About / Start
// at login (a check item) / Exit, re-labelled from the language before each display. A double-click
// is Open. Without a notification area the program runs without an icon and every call does
// nothing.

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "core/platform/AutostartEntry.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tessera {

class CTrayIcon : public QObject {
    Q_OBJECT
  public:
    static constexpr int kTooltipLimit = 127;

    // `iconFolder` holds "icon128.png", "icon141.png", "icon142.png"; an icon missing there
    // is drawn instead. `menuText` gives the text of a language key when the menu opens.
    CTrayIcon(QString iconFolder, std::function<QString(const char*)> menuText,
              QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Adds the entry with the tooltip and icon; false when there is no notification area.
    bool create(const QString& tooltip, int iconId);
    // Shows another icon; the same one again is skipped.
    void setIcon(int iconId);
    void remove();

    bool exists() const { return tray_ != nullptr; }
    int shownIconId() const { return shownIcon_; }
    QString tooltip() const;
    QMenu* menu() const { return menu_; }
    QSystemTrayIcon* systemTrayIcon() const { return tray_; }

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

  signals:
    // 32771 Open, 32773 About, 32774 Exit.
    void command(int commandId);

  private:
    QString iconFolder_;
    std::function<QString(const char*)> menuText_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
    QAction* about_ = nullptr;
    QAction* startAtLogin_ = nullptr;
    QAction* exit_ = nullptr;
    AutostartEntry autostart_;
    int shownIcon_ = 0;
    std::map<int, QIcon> icons_;
};

}  // namespace tessera
