/*
 * Keeps one tray presence alive across panel starts and restarts. create() builds the menu once
 * and a TrayHostWatcher, whose signals choose between a StatusNotifierItem on the session bus and
 * a QSystemTrayIcon for an XEmbed tray. Both read the shared menu_, tooltip_ and shownIcon_, so
 * setIcon and the tooltip reach whichever is present, and iconFor caches one picture per id.
 * remove() drops the watcher and both presences but keeps the menu until destruction. Menu items,
 * StatusNotifier activation and notification actions all come out as the command signal, and
 * labels and check marks are read again from menuText_, the autostart entry and the settings each
 * time the menu opens.
 */
#include "gui/app/CTrayIcon.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include "core/platform/Registry.h"
#include "core/profiles/ProfileMenu.h"
#include "gui/app/DesktopNotification.h"
#include "gui/app/StatusNotifierItem.h"
#include "gui/app/TrayHostWatcher.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"

namespace tessera {
namespace {

// The notify-on-switch choice is stored as the string "1" or "0" under this section and entry; any
// other stored value reads as off.
constexpr std::string_view kTraySection = "TRAY";
constexpr std::string_view kNotifySwitchEntry = "NotifyProfileSwitch";
// Language keys indexed by on-board profile 0..2, used both for the item labels and for the
// profile name in the switch notification.
constexpr std::array<const char*, 3> kProfileKeys{"PROFILE_1", "PROFILE_2", "PROFILE_3"};

// A keyboard outline: grey without a keyboard, green with one, amber while busy.
QIcon drawnIcon(int iconId) {
    // Body 28x16 at (2,8) with two rows of five 3x3 white keys on a 5-pixel pitch: the last column
    // starts at x=25 and ends at 28, inside the body's right edge at 30.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Any id other than 141 or 142, such as 128, gets the grey.
    const QColor colour = iconId == 141   ? QColor(60, 180, 90)
                          : iconId == 142 ? QColor(230, 160, 30)
                                          : QColor(140, 140, 140);
    painter.setPen(QPen(colour.darker(150), 2));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, 8, 28, 16), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) painter.drawRect(5 + col * 5, 11 + row * 5, 3, 3);
    }
    return QIcon(picture);
}

}  // namespace

CTrayIcon::CTrayIcon(QString iconFolder, std::function<QString(const char*)> menuText,
                     QObject* parent)
    : QObject(parent), iconFolder_(std::move(iconFolder)), menuText_(std::move(menuText)) {}

CTrayIcon::~CTrayIcon() {
    remove();
    delete menu_;
}

// Loaded and drawn icons are both cached, so the folder is looked up once per id; id 141 looks for
// "icon141.png".
QIcon CTrayIcon::iconFor(int iconId) {
    const auto found = icons_.find(iconId);
    if (found != icons_.end()) return found->second;
    const QString file = QDir(iconFolder_).filePath(QStringLiteral("icon%1.png").arg(iconId));
    QIcon icon;
    if (QFile::exists(file)) icon = QIcon(file);
    // A file that exists but yields no sizes (not readable as an image) also falls back to the
    // drawn outline.
    if (icon.isNull() || icon.availableSizes().isEmpty()) icon = drawnIcon(iconId);
    icons_[iconId] = icon;
    return icon;
}

// A 200-character text keeps its first 127 characters; shorter text is unchanged.
QString CTrayIcon::cutTooltip(const QString& text) {
    return text.left(kTooltipLimit);
}

void CTrayIcon::buildMenu() {
    // Built once and without a parent; the destructor deletes it, so remove() leaves it in place
    // for a later create().
    menu_ = new QMenu;
    open_ = menu_->addAction(QStringLiteral("Open"));
    open_->setObjectName(QStringLiteral("trayOpen"));
    QFont bold = open_->font();
    bold.setBold(true);
    open_->setFont(bold);
    menu_->setDefaultAction(open_);
    connect(open_, &QAction::triggered, this, [this] { emit command(msg::kCmdOpen); });

    menu_->addSeparator();
    // Parented to the menu and exclusive, so DBusMenuExporter reports these items as radio items.
    profileGroup_ = new QActionGroup(menu_);
    profileGroup_->setExclusive(true);
    for (int n = 0; n < 3; ++n) {
        QAction* item = menu_->addAction(QString::fromLatin1(kProfileKeys[n]));
        item->setObjectName(QStringLiteral("trayProfile%1").arg(n + 1));
        item->setCheckable(true);
        // Disabled until setActiveProfile reports a keyboard.
        item->setEnabled(false);
        profileGroup_->addAction(item);
        // The window switches (and asks about pending changes); the mark follows the keyboard.
        connect(item, &QAction::triggered, this, [this, n] {
            // kProfileMenuFirstCommand plus 0..2 gives the three profile commands.
            emit command(kProfileMenuFirstCommand + n);
            // Qt has already moved the check to the clicked item; resetting it to activeProfile_
            // puts it back until the keyboard confirms the switch through setActiveProfile.
            setActiveProfile(activeProfile_);
        });
        profiles_[n] = item;
    }
    menu_->addSeparator();

    about_ = menu_->addAction(QStringLiteral("About"));
    startAtLogin_ = menu_->addAction(QStringLiteral("Start at login"));
    startAtLogin_->setCheckable(true);
    notifySwitch_ = menu_->addAction(QStringLiteral("Notify"));
    notifySwitch_->setCheckable(true);
    exit_ = menu_->addAction(QStringLiteral("Exit"));
    about_->setObjectName(QStringLiteral("trayAbout"));
    startAtLogin_->setObjectName(QStringLiteral("trayStartAtLogin"));
    notifySwitch_->setObjectName(QStringLiteral("trayNotifySwitch"));
    exit_->setObjectName(QStringLiteral("trayExit"));
    connect(about_, &QAction::triggered, this, [this] { emit command(msg::kCmdAbout); });
    connect(startAtLogin_, &QAction::triggered, this, &CTrayIcon::setStartAtLogin);
    connect(notifySwitch_, &QAction::triggered, this, &CTrayIcon::setNotifyOnSwitch);
    connect(exit_, &QAction::triggered, this, [this] { emit command(msg::kCmdExit); });
    // Labels and check marks are refreshed on every opening, including an AboutToShow from the
    // StatusNotifier host.
    connect(menu_, &QMenu::aboutToShow, this, &CTrayIcon::relabelMenu);
    // Also run once here, for a menu that is read before it is first opened.
    relabelMenu();
}

bool CTrayIcon::create(const QString& tooltip, int iconId) {
    // A second call while an icon is wanted keeps the first tooltip and icon and only reports
    // presence.
    if (wanted_) return exists();
    wanted_ = true;
    tooltip_ = cutTooltip(tooltip);
    shownIcon_ = iconId;
    if (!menu_) buildMenu();
    // followXEmbed shows nothing until the watcher has settled, so the first call usually returns
    // false and the icon appears later through these signals.
    watcher_ = new TrayHostWatcher(this);
    connect(watcher_, &TrayHostWatcher::statusNotifierHostChanged, this,
            &CTrayIcon::onStatusNotifierHost);
    connect(watcher_, &TrayHostWatcher::xembedTrayChanged, this, &CTrayIcon::onXEmbedTray);
    // Once the watcher settles, both the XEmbed choice and any notice deferred by noticeIfNoTray
    // are decided.
    connect(watcher_, &TrayHostWatcher::settledChanged, this, [this] {
        followXEmbed();
        if (noticeWanted_) noticeIfNoTray();
    });
    followXEmbed();
    return exists();
}

bool CTrayIcon::exists() const {
    // A StatusNotifier item counts only while it is registered, not merely while it exists.
    return tray_ != nullptr || (item_ && item_->registered());
}

void CTrayIcon::onStatusNotifierHost(bool present) {
    if (!wanted_) return;
    if (present) {
        // The item is created once and kept; only its registration follows the host.
        if (!item_) {
            item_ = new StatusNotifierItem(menu_, QDBusConnection::sessionBus(), this);
            item_->setIcon(iconFor(shownIcon_));
            item_->setToolTip(tooltip_);
            connect(item_, &StatusNotifierItem::activated, this,
                    [this] { emit command(msg::kCmdOpen); });
        }
        // Also after a panel restart: the new watcher knows nothing of the item.
        item_->registerWithWatcher();
    } else if (item_) {
        // The item is kept, so a later host gets it registered again with the same icon and
        // tooltip.
        item_->forgetRegistration();
    }
    // A host appearing or leaving changes whether the XEmbed icon is wanted.
    followXEmbed();
}

void CTrayIcon::onXEmbedTray(bool) {
    if (!wanted_) return;
    // An icon embedded in a tray that went away (or was replaced) is made anew.
    delete tray_;
    tray_ = nullptr;
    // Made again only if an XEmbed tray is still there and no StatusNotifier host has taken over.
    followXEmbed();
}

// The XEmbed icon is used only while no StatusNotifier host is there (known once the bus has
// answered: a desktop that offers both would otherwise show the icon twice for a moment).
void CTrayIcon::followXEmbed() {
    const bool want = wanted_ && watcher_ && watcher_->settled() && watcher_->hasXEmbedTray() &&
                      !watcher_->hasStatusNotifierHost();
    // Either branch leaves at most one QSystemTrayIcon in existence.
    if (want && !tray_) {
        showOnXEmbed();
    } else if (!want && tray_) {
        delete tray_;
        tray_ = nullptr;
    }
}

void CTrayIcon::showOnXEmbed() {
    // Parented to this object, but deleted explicitly whenever the tray choice changes.
    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_);
    tray_->setToolTip(tooltip_);
    tray_->setIcon(iconFor(shownIcon_));
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A single click does nothing here; the menu comes up as the context menu.
                if (reason == QSystemTrayIcon::DoubleClick) emit command(msg::kCmdOpen);
            });
    tray_->show();
}

void CTrayIcon::setIcon(int iconId) {
    // Before create() or after remove() the id is not stored; create() sets it instead.
    if (!wanted_ || iconId == shownIcon_) return;
    shownIcon_ = iconId;
    if (tray_) tray_->setIcon(iconFor(iconId));
    if (item_) item_->setIcon(iconFor(iconId));
}

void CTrayIcon::remove() {
    if (!wanted_) return;
    wanted_ = false;
    delete watcher_;
    watcher_ = nullptr;
    if (tray_) tray_->hide();
    delete tray_;
    tray_ = nullptr;
    delete item_;
    item_ = nullptr;
    // shownIconId() reports 0 while no icon is wanted.
    shownIcon_ = 0;
}

QString CTrayIcon::tooltip() const {
    // Returns empty while no icon is wanted, even though tooltip_ still holds the old text.
    return wanted_ ? tooltip_ : QString();
}

void CTrayIcon::relabelMenu() {
    // Does nothing until buildMenu has made the items.
    if (!menu_) return;
    open_->setText(menuText_("MENU_11"));
    for (int n = 0; n < 3; ++n) profiles_[n]->setText(menuText_(kProfileKeys[n]));
    about_->setText(menuText_("MENU_22"));
    startAtLogin_->setText(menuText_("MENU_AUTOSTART"));
    startAtLogin_->setChecked(autostart_.enabled());
    notifySwitch_->setText(menuText_("MENU_NOTIFY_SWITCH"));
    notifySwitch_->setChecked(notifyOnSwitch());
    exit_->setText(menuText_("MENU_33"));
}

void CTrayIcon::setStartAtLogin(bool on) {
    // The entry points at this executable's path.
    const bool done = on ? autostart_.enable(QCoreApplication::applicationFilePath().toStdString())
                         : autostart_.disable();
    if (!done) {
        // The "%s" in the failure text becomes the entry's path; the check is then read back from
        // enabled(), which undoes the click when the write failed.
        MessageBoxes::inform(
            nullptr, menuText_("MENU_AUTOSTART_FAILED")
                         .replace(QStringLiteral("%s"), QString::fromStdString(autostart_.path())));
    }
    if (startAtLogin_) startAtLogin_->setChecked(autostart_.enabled());
}

void CTrayIcon::setSettings(AppSettings* settings) {
    settings_ = settings;
    // Settings can arrive after the menu is built, so the check follows the stored value at once.
    if (notifySwitch_) notifySwitch_->setChecked(notifyOnSwitch());
}

bool CTrayIcon::notifyOnSwitch() const {
    // Without settings, or with nothing stored, the default "0" makes this false.
    return settings_ && settings_->getString(kTraySection, kNotifySwitchEntry, "0") == "1";
}

void CTrayIcon::setNotifyOnSwitch(bool on) {
    if (settings_) settings_->setString(kTraySection, kNotifySwitchEntry, on ? "1" : "0");
    // Read back from the settings, so without settings the item returns to unchecked.
    notifySwitch_->setChecked(notifyOnSwitch());
}

void CTrayIcon::setActiveProfile(int profile) {
    // The menu is built on demand, so the profile can be set before create().
    if (!menu_) buildMenu();
    activeProfile_ = profile;
    for (int n = 0; n < 3; ++n) {
        // -1 disables the three items; 0..2 enables them and checks only the matching one.
        profiles_[n]->setEnabled(profile >= 0);
        profiles_[n]->setChecked(n == profile);
    }
    // An exclusive group keeps one item checked: with no keyboard none is.
    if (profile < 0 && profileGroup_->checkedAction()) {
        // Relaxed just for this one unchecking, then restored so that user clicks still behave as
        // radio items.
        profileGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        profileGroup_->checkedAction()->setChecked(false);
        profileGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
}

void CTrayIcon::keyboardSwitchedProfile(int profile) {
    // Values outside 0..2, or the option being off, show nothing; profile 1, for example, puts the
    // text of PROFILE_2 in place of "%s".
    if (!notifyOnSwitch() || profile < 0 || profile > 2) return;
    notification()->show(menuText_("KEYBOARD_TRAY_DESC"),
                         menuText_("TRAY_NOTICE_SWITCHED")
                             .replace(QStringLiteral("%s"), menuText_(kProfileKeys[profile])),
                         menuText_("MENU_11"));
}

void CTrayIcon::tell(const QString& text) {
    // Uses the same title and action label as the switch notice, so every notification offers to
    // open the window.
    notification()->show(menuText_("KEYBOARD_TRAY_DESC"), text, menuText_("MENU_11"));
}

DesktopNotification* CTrayIcon::notification() {
    // Made on first use and parented to this object; its action emits Open whatever notice it
    // belongs to.
    if (!notification_) {
        notification_ = new DesktopNotification(QDBusConnection::sessionBus(), this);
        connect(notification_, &DesktopNotification::actionInvoked, this,
                [this] { emit command(msg::kCmdOpen); });
    }
    return notification_;
}

void CTrayIcon::noticeIfNoTray() {
    // noticeSent_ limits the notice to once per object; after remove() this does nothing.
    if (noticeSent_ || !wanted_) return;
    if (!watcher_->settled()) {
        noticeWanted_ = true;  // asked again once the bus has answered
        return;
    }
    noticeWanted_ = false;
    // Any tray, whether a StatusNotifier host or XEmbed, suppresses the notice; noticeSent_ stays
    // false, so a later call can still send it.
    if (watcher_->hasTray()) return;
    noticeSent_ = true;
    notification()->show(menuText_("KEYBOARD_TRAY_DESC"), menuText_("TRAY_NOTICE"),
                         menuText_("MENU_11"));
}

}  // namespace tessera
