// The tray on a private session bus (dbus-run-session, started by main): a StatusNotifier
// watcher and host written here come after the program, as a panel does at login, and
// restart under it; a notification server hears the program when there is no tray at all.
// Each fake speaks on a connection of its own, as another process would.

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMenu>
#include <QtTest>

#include "core/apprules/AppRulesFile.h"
#include "core/device/Commands.h"
#include "core/device/MainWindowPort.h"
#include "core/lighting/UserModeFile.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/DBusTrayTypes.h"
#include "gui/app/StatusNotifierItem.h"
#include "gui/app/TrayHostWatcher.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "support/FakeNotifications.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TraceQueries.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusConnection ownConnection(const QString& name) {
    static int n = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("%1-%2").arg(name).arg(++n));
}

// A panel's StatusNotifier watcher: keeps the items and hosts that register.
class FakeWatcher : public QDBusVirtualObject {
  public:
    FakeWatcher() : bus_(ownConnection(QStringLiteral("watcher"))) {}
    ~FakeWatcher() override { stop(); }

    bool start() {
        return bus_.registerVirtualObject(kWatcherPath, this) &&
               bus_.registerService(kWatcherService);
    }
    // The panel quits: its name and object go.
    void stop() {
        bus_.unregisterService(kWatcherService);
        bus_.unregisterObject(kWatcherPath);
        QDBusConnection::disconnectFromBus(bus_.name());
    }
    const QStringList& items() const { return items_; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> in = message.arguments();
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            items_.append(in.value(0).toString());
            return connection.send(message.createReply());
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierHost")) {
            host_ = true;
            connection.send(message.createReply());
            return connection.send(QDBusMessage::createSignal(
                kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered")));
        }
        if (message.interface() == kProperties && message.member() == QLatin1String("Get")) {
            const QString name = in.value(1).toString();
            QVariant value;
            if (name == QLatin1String("IsStatusNotifierHostRegistered")) value = host_;
            if (name == QLatin1String("RegisteredStatusNotifierItems")) value = items_;
            if (name == QLatin1String("ProtocolVersion")) value = 0;
            if (!value.isValid()) return false;
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

  private:
    QDBusConnection bus_;
    QStringList items_;
    bool host_ = false;
};

// A panel's host: registers with the watcher, then reads and clicks the item as a panel does.
class FakeHost {
  public:
    FakeHost() : bus_(ownConnection(QStringLiteral("host"))) { registerDBusTrayTypes(); }
    ~FakeHost() { QDBusConnection::disconnectFromBus(bus_.name()); }

    bool registerWithWatcher() {
        static int hosts = 0;
        const QString name =
            QStringLiteral("org.kde.StatusNotifierHost-%1-%2").arg(getpid()).arg(++hosts);
        if (!bus_.registerService(name)) return false;
        return call(kWatcherService, kWatcherPath, kWatcherService,
                    QStringLiteral("RegisterStatusNotifierHost"), {name})
                   .type() == QDBusMessage::ReplyMessage;
    }
    QVariantMap properties(const QString& item) {
        const QDBusMessage reply =
            call(item, QStringLiteral("/StatusNotifierItem"), kProperties, QStringLiteral("GetAll"),
                 {QStringLiteral("org.kde.StatusNotifierItem")});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }
    void activate(const QString& item) {
        call(item, QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"), {0, 0});
    }
    // The menu as a host shows it: AboutToShow, then the whole layout.
    DBusMenuLayout menu(const QString& item) {
        call(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("AboutToShow"), {0});
        const QDBusMessage reply =
            call(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                 QStringLiteral("GetLayout"), {0, -1, QStringList()});
        return qdbus_cast<DBusMenuLayout>(reply.arguments().value(1));
    }
    void click(const QString& item, int id) {
        call(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("Event"),
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    }

  private:
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& member, const QList<QVariant>& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, member);
        message.setArguments(arguments);
        // The program answers on this thread: its events run while we wait.
        return bus_.call(message, QDBus::BlockWithGui, 5000);
    }

    QDBusConnection bus_;
};

// The desktop portal with global shortcuts: creates the session and binds the shortcut as
// asked, each answered on the request object named after the caller and the token; the
// user's key press is activated().
class FakePortal : public QDBusVirtualObject {
  public:
    FakePortal() : bus_(ownConnection(QStringLiteral("portal"))) {}
    ~FakePortal() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(bus_.name());
    }
    bool start() {
        return bus_.registerVirtualObject(kPath, this) &&
               bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    const QStringList& bound() const { return bound_; }
    const QString& session() const { return session_; }
    // The user pressed the keys bound to `id`.
    void activate(const QString& id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session_)) << id << qulonglong(0)
               << QVariantMap();
        bus_.send(signal);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> in = message.arguments();
        if (message.interface() == kProperties && message.member() == QLatin1String("Get") &&
            in.value(0).toString() == kInterface) {
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
        }
        if (message.interface() != kInterface) return false;
        QVariantMap results;
        QVariantMap options;
        if (message.member() == QLatin1String("CreateSession") && in.size() == 1) {
            options = qdbus_cast<QVariantMap>(in[0]);
            session_ = kPath + QStringLiteral("/session/") + sender(message) + '/' +
                       options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), session_);
        } else if (message.member() == QLatin1String("BindShortcuts") && in.size() == 4) {
            const QDBusArgument shortcuts = in[1].value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                bound_ << id;
            }
            shortcuts.endArray();
            options = qdbus_cast<QVariantMap>(in[3]);
        } else {
            return false;
        }
        const QString request = kPath + QStringLiteral("/request/") + sender(message) + '/' +
                                options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << 0u << results;
        return connection.send(response);
    }
    QString introspect(const QString&) const override { return {}; }

  private:
    static QString sender(const QDBusMessage& message) {
        return message.service().mid(1).replace('.', '_');
    }
    const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
    QDBusConnection bus_;
    QStringList bound_;
    QString session_;
};

const DBusMenuLayout* findItem(const DBusMenuLayout& layout, const QString& label) {
    for (const DBusMenuLayout& child : layout.children) {
        if (child.properties.value(QStringLiteral("label")).toString() == label) return &child;
        if (const DBusMenuLayout* inside = findItem(child, label)) return inside;
    }
    return nullptr;
}

// The label of the checked profile item, as the host sees the menu.
QString checkedProfile(const DBusMenuLayout& layout) {
    for (const DBusMenuLayout& child : layout.children) {
        if (child.properties.value(QStringLiteral("toggle-type")).toString() ==
                QLatin1String("radio") &&
            child.properties.value(QStringLiteral("toggle-state")).toInt() == 1) {
            return child.properties.value(QStringLiteral("label")).toString();
        }
    }
    return {};
}

// A write of the information block making on-board profile `profile` active.
bool switchedTo(const std::vector<TraceLine>& lines, int profile) {
    for (const TraceLine& line : lines) {
        if (line.kind == '>' && line.command() == int(Command::WriteInfo) &&
            line.bytes.size() > 18 && line.bytes[18] == profile) {
            return true;
        }
    }
    return false;
}

}  // namespace

class TestStatusNotifier : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("TESSERA_PRIVATE_BUS")) {
            QSKIP("dbus-run-session is not installed: no private session bus");
        }
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
    }

    // Started in the background before the panel: the item registers once a host does, its
    // menu switches profiles and follows the keyboard, and a restarted panel gets it again.
    void itemComesWithTheHostAndItsMenuSwitchesProfiles() {
        IsolatedEnvironment env;
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        CTrayIcon* tray = h.window->trayIcon();
        QTRY_VERIFY(tray->hostWatcher()->settled());
        QVERIFY(!tray->exists());

        auto watcher = std::make_unique<FakeWatcher>();
        QVERIFY(watcher->start());
        FakeHost host;
        QVERIFY(host.registerWithWatcher());
        QTRY_COMPARE(watcher->items().size(), 1);
        QTRY_VERIFY(tray->exists());
        const QString item = watcher->items().first();
        QCOMPARE(item, tray->statusNotifierItem()->serviceName());

        const QVariantMap properties = host.properties(item);
        QCOMPARE(properties.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                 QStringLiteral("/MenuBar"));
        QCOMPARE(properties.value(QStringLiteral("Title")).toString(),
                 CTrayIcon::cutTooltip(languageText(*h.app, "KEYBOARD_TRAY_DESC")));
        QVERIFY(
            !qdbus_cast<DBusIconPixmaps>(properties.value(QStringLiteral("IconPixmap"))).isEmpty());

        QTRY_COMPARE(checkedProfile(host.menu(item)), languageText(*h.app, "PROFILE_1"));
        const DBusMenuLayout menu = host.menu(item);
        const DBusMenuLayout* second = findItem(menu, languageText(*h.app, "PROFILE_2"));
        QVERIFY(second);
        QCOMPARE(second->properties.value(QStringLiteral("toggle-type")).toString(),
                 QStringLiteral("radio"));
        QVERIFY(findItem(menu, languageText(*h.app, "MENU_11").replace('&', '_')));

        vkbd.clearTrace();
        host.click(item, second->id);
        QVERIFY(vkbd.waitForTrace([](const auto& lines) { return switchedTo(lines, 1); }));
        QTRY_COMPARE(checkedProfile(host.menu(item)), languageText(*h.app, "PROFILE_2"));

        // The keyboard's own profile key: the mark follows.
        QCOMPARE(vkbd.ctl({"info", "active", "2"}).exitCode, 0);
        QCOMPARE(vkbd.ctl({"consumer", "0401"}).exitCode, 0);
        QTRY_COMPARE(checkedProfile(host.menu(item)), languageText(*h.app, "PROFILE_3"));

        // The host's activation is Open.
        host.activate(item);
        QTRY_VERIFY(h.window->isVisible());

        // The panel restarts: the new watcher hears of the item again.
        watcher.reset();
        QTRY_VERIFY(!tray->exists());
        watcher = std::make_unique<FakeWatcher>();
        QVERIFY(watcher->start());
        FakeHost restarted;
        QVERIFY(restarted.registerWithWatcher());
        QTRY_COMPARE(watcher->items(), QStringList{item});
        QTRY_VERIFY(tray->exists());
    }

    // The tray's quick items through a panel's host: "Pause application profiles" is the
    // rules file's pause (as `tessera-cli rules pause`); the user lighting modes appear once
    // the active profile shows the user-defined effect, and one chosen there is loaded as
    // the lighting panel loads it: its colour page goes to the keyboard.
    void trayPausesTheRulesAndLoadsUserModes() {
        IsolatedEnvironment env;
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        FakeWatcher watcher;
        QVERIFY(watcher.start());
        FakeHost host;
        QVERIFY(host.registerWithWatcher());
        QTRY_COMPARE(watcher.items().size(), 1);
        const QString item = watcher.items().first();
        QVERIFY(h.settle());

        // Each menu is kept while an item found in it is used.
        const DBusMenuLayout first = host.menu(item);
        const DBusMenuLayout* pause = findItem(first, languageText(*h.app, "RULES_PAUSE"));
        QVERIFY(pause);
        QCOMPARE(pause->properties.value(QStringLiteral("toggle-type")).toString(),
                 QStringLiteral("checkmark"));
        host.click(item, pause->id);
        QTRY_VERIFY(AppRulesFile::load(AppRulesFile::defaultPath()).rules->paused);
        const DBusMenuLayout afterClick = host.menu(item);
        const DBusMenuLayout* paused = findItem(afterClick, languageText(*h.app, "RULES_PAUSE"));
        QVERIFY(paused);
        QCOMPARE(paused->properties.value(QStringLiteral("toggle-state")).toInt(), 1);
        // Resumed elsewhere: the item follows the file.
        AppRuleSet resumed = *AppRulesFile::load(AppRulesFile::defaultPath()).rules;
        resumed.paused = false;
        QVERIFY(AppRulesFile::save(AppRulesFile::defaultPath(), resumed));
        QTRY_COMPARE(findItem(host.menu(item), languageText(*h.app, "RULES_PAUSE"))
                         ->properties.value(QStringLiteral("toggle-state"))
                         .toInt(),
                     0);

        // Not the user-defined effect: no modes.
        const QString modes = languageText(*h.app, "MENU_USER_MODES");
        QVERIFY(findItem(host.menu(item), modes));
        QCOMPARE(findItem(host.menu(item), modes)
                     ->properties.value(QStringLiteral("visible"), true)
                     .toBool(),
                 false);
        // Profile 1 turns to effect 20 on the keyboard itself.
        QCOMPARE(vkbd.ctl({"poke", "params", "0", "14"}).exitCode, 0);
        QCOMPARE(vkbd.ctl({"consumer", "0401"}).exitCode, 0);
        QTRY_VERIFY(findItem(host.menu(item), modes)
                        ->properties.value(QStringLiteral("visible"), true)
                        .toBool());
        QVERIFY(h.settle());
        const DBusMenuLayout withModes = host.menu(item);
        const DBusMenuLayout* ocean = findItem(withModes, QStringLiteral("Ocean"));
        QVERIFY(ocean);
        vkbd.clearTrace();
        host.click(item, ocean->id);
        QTRY_VERIFY_WITH_TIMEOUT(hasRequest(vkbd.trace(), Command::WriteColors), 10000);
        QCOMPARE(UserModeFile::ofProfile(h.app->paths, 0).presentMode(), 3);
        QTRY_COMPARE(findItem(host.menu(item), QStringLiteral("Ocean"))
                         ->properties.value(QStringLiteral("toggle-state"))
                         .toInt(),
                     1);
        if (const QByteArray shots = qgetenv("TESSERA_SCREENSHOTS"); !shots.isEmpty()) {
            QMenu* menu = h.window->trayIcon()->menu();
            emit menu->aboutToShow();
            QMenu* modesMenu = menu->findChild<QMenu*>(QStringLiteral("trayUserModes"));
            menu->popup(QPoint(0, 0));
            modesMenu->popup(QPoint(menu->sizeHint().width(), 0));
            QTest::qWait(100);
            menu->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/tray-menu.png"));
            modesMenu->grab().save(QString::fromLocal8Bit(shots) +
                                   QStringLiteral("/tray-modes.png"));
            modesMenu->hide();
            menu->hide();
        }
    }

    // The desktop's portal offers global shortcuts: the program binds "next profile", and
    // each press switches the keyboard to the next profile, on the wire.
    void portalShortcutSwitchesToTheNextProfile() {
        IsolatedEnvironment env;
        FakePortal portal;
        QVERIFY(portal.start());
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        QTRY_COMPARE(portal.bound(), QStringList{QStringLiteral("next-profile")});
        QVERIFY(h.settle());
        vkbd.clearTrace();
        portal.activate(QStringLiteral("next-profile"));
        QTRY_VERIFY_WITH_TIMEOUT(switchedTo(vkbd.trace(), 1), 10000);
        portal.activate(QStringLiteral("next-profile"));
        QTRY_VERIFY_WITH_TIMEOUT(switchedTo(vkbd.trace(), 2), 10000);
        // Another shortcut's press switches nothing.
        vkbd.clearTrace();
        portal.activate(QStringLiteral("something-else"));
        portal.activate(QStringLiteral("next-profile"));
        QTRY_VERIFY_WITH_TIMEOUT(switchedTo(vkbd.trace(), 0), 10000);
        QVERIFY(!switchedTo(vkbd.trace(), 1));
    }

    // No tray at all: one notification, at the start in the background, that opens the
    // window; the keyboard's arrival does not repeat it. The keyboard switching profile by
    // itself is told only once the user asked for it in the tray menu.
    void withoutTrayOneNotificationOpensTheWindow() {
        IsolatedEnvironment env;
        FakeNotifications notifications;
        QVERIFY(notifications.start());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        CTrayIcon* tray = h.window->trayIcon();
        QTRY_COMPARE(notifications.shown().size(), 1);
        QVERIFY(!tray->exists());
        const FakeNotifications::Shown notice = notifications.shown().first();
        QCOMPARE(notice.summary, languageText(*h.app, "KEYBOARD_TRAY_DESC"));
        QCOMPARE(notice.body, languageText(*h.app, "TRAY_NOTICE"));
        QCOMPARE(notice.actions,
                 (QStringList{QStringLiteral("default"), languageText(*h.app, "MENU_11")}));

        VkbdProcess vkbd(env.root());
        QTRY_COMPARE(tray->shownIconId(), kTrayIconKeyboard);
        QVERIFY(h.settle());

        // Messages from one sender arrive in order: the next one shown is the switch's.
        QAction* notifySwitch = tray->menu()->findChild<QAction*>("trayNotifySwitch");
        QVERIFY(!notifySwitch->isChecked());
        notifySwitch->trigger();
        QVERIFY(notifySwitch->isChecked());
        QCOMPARE(vkbd.ctl({"info", "active", "1"}).exitCode, 0);
        QCOMPARE(vkbd.ctl({"consumer", "0401"}).exitCode, 0);
        QTRY_COMPARE(notifications.shown().size(), 2);
        QCOMPARE(notifications.shown().at(1).body,
                 languageText(*h.app, "TRAY_NOTICE_SWITCHED")
                     .replace(QStringLiteral("%s"), languageText(*h.app, "PROFILE_2")));

        QVERIFY(!h.window->isVisible());
        notifications.invokeDefaultAction(1);
        QTRY_VERIFY(h.window->isVisible());
    }
};

int main(int argc, char** argv) {
    // A private session bus for this run, so that no desktop's tray or notifications answer.
    if (qEnvironmentVariableIsEmpty("TESSERA_PRIVATE_BUS")) {
        setenv("TESSERA_PRIVATE_BUS", "1", 1);
        std::vector<char*> command{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
        command.push_back(nullptr);
        execvp("dbus-run-session", command.data());
        unsetenv("TESSERA_PRIVATE_BUS");  // not installed: the tests say so and skip
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestStatusNotifier test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusnotifier.moc"
