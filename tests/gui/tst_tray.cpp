// The tray icon with a real notification area: Xvfb on a free display with trayer in it,
// started after the program and restarted under it. Skipped, saying why, when either program
// is missing.

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QtTest>

#include "TesseraVersion.h"
#include "core/device/MainWindowPort.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"
#include "support/XServer.h"

using namespace tessera;
using namespace tessera::test;

namespace {

// Counts only visible About dialogs among the top-level widgets, so a dialog that was closed but
// not destroyed counts as zero; the menu test relies on this to show that two triggers leave one
// window and that OK or Exit leave none.
int openAboutWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CAboutDlg*>(w) && w->isVisible()) ++n;
    }
    return n;
}

// Whether the program's XEmbed icon window sits inside another window (the tray's), as the
// X server sees it.
bool trayIconEmbedded() {
    // Null when Qt is not on the xcb platform, which happens when main could not start the X
    // server; the icon then counts as not embedded.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* connection = x11->connection();
    // An unembedded icon window is a child of the root window; the tray reparents it into its own
    // window, so any other parent means embedded.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->inherits("QSystemTrayIconSys")) continue;
        // The reply is allocated by xcb and must be released with free; a failed query gives null,
        // which counts as not inside.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
            connection, xcb_query_tree(connection, static_cast<xcb_window_t>(w->winId())), nullptr);
        const bool inside = tree && tree->parent != root && tree->parent != XCB_WINDOW_NONE;
        free(tree);
        if (inside) return true;
    }
    return false;
}

}  // namespace

class TestTray : public QObject {
    Q_OBJECT
  public:
    // The X server is owned by main and must outlive this object, since the slots start and stop
    // the tray through it.
    explicit TestTray(XServer& x) : x_(x) {}

  private slots:
    void initTestCase() {
        // Xvfb or trayer is missing: every slot is skipped, with the reason the server gives.
        if (!x_.ok()) QSKIP(qPrintable(x_.why()));
        // Message boxes answer by themselves, so none of them blocks a test.
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
    }

    // Started in the background before any tray: the icon is embedded as soon as trayer
    // comes, taken away when it quits and embedded again, with its state, when it restarts.
    void iconComesWithTheTrayAndAfterItsRestart() {
        IsolatedEnvironment env;
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        CTrayIcon* tray = h.window->trayIcon();
        // No trayer runs yet: the icon has its keyboard state but no tray to show it in.
        QTRY_COMPARE(tray->shownIconId(), kTrayIconKeyboard);
        QVERIFY(!tray->exists());
        QVERIFY(!trayIconEmbedded());

        // Measures how long the icon takes to be embedded after trayer starts; the time is only
        // reported.
        QElapsedTimer sinceTrayer;
        sinceTrayer.start();
        QVERIFY(x_.startTray());
        QTRY_VERIFY_WITH_TIMEOUT(trayIconEmbedded(), 10000);
        qInfo("embedded %lld ms after trayer was started", sinceTrayer.elapsed());
        QVERIFY(tray->exists());

        // Once trayer quits, the icon must report that it no longer exists and be unembedded
        // before trayer is started again.
        x_.stopTray();
        QTRY_VERIFY(!tray->exists());
        QVERIFY(!trayIconEmbedded());
        QVERIFY(x_.startTray());
        QTRY_VERIFY_WITH_TIMEOUT(trayIconEmbedded(), 10000);
        // After the restart the icon comes back with the same state and tooltip, not a fresh
        // default one.
        QCOMPARE(tray->shownIconId(), kTrayIconKeyboard);
        QCOMPARE(tray->tooltip(),
                 CTrayIcon::cutTooltip(languageText(*h.app, "KEYBOARD_TRAY_DESC")));
    }

    void iconFollowsTheKeyboard() {
        IsolatedEnvironment env;
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        CTrayIcon* tray = h.window->trayIcon();
        QTRY_VERIFY(tray->exists());
        QCOMPARE(tray->tooltip(),
                 CTrayIcon::cutTooltip(languageText(*h.app, "KEYBOARD_TRAY_DESC")));
        QTRY_COMPARE(tray->shownIconId(), kTrayIconKeyboard);

        // The icon turns busy on one consumer report from the virtual keyboard and returns to the
        // keyboard icon on the other.
        QCOMPARE(vkbd.ctl({"consumer", "1811"}).exitCode, 0);
        QTRY_COMPARE(tray->shownIconId(), kTrayIconBusy);
        QCOMPARE(vkbd.ctl({"consumer", "1810"}).exitCode, 0);
        QTRY_COMPARE(tray->shownIconId(), kTrayIconKeyboard);

        // Unplugging changes only the icon; the tray entry stays.
        QCOMPARE(vkbd.ctl({"unplug"}).exitCode, 0);
        QTRY_COMPARE(tray->shownIconId(), kTrayIconNoKeyboard);
        QVERIFY(tray->exists());
    }

    void menuIsRelabelledWithBoldOpenAndOneAbout() {
        IsolatedEnvironment env;
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        CTrayIcon* tray = h.window->trayIcon();
        QTRY_VERIFY(tray->exists());
        QMenu* menu = tray->menu();
        QVERIFY(menu);
        // Looks each action up by object name at every use, so a relabelled or rebuilt action is
        // still found.
        const auto item = [menu](const char* name) {
            return menu->findChild<QAction*>(QLatin1String(name));
        };
        // Emits aboutToShow as a real menu would, so the menu sets its labels before they are
        // read.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        const std::pair<const char*, const char*> labels[] = {
            {"trayOpen", "MENU_11"},
            {"trayProfile1", "PROFILE_1"},
            {"trayProfile2", "PROFILE_2"},
            {"trayProfile3", "PROFILE_3"},
            {"trayAbout", "MENU_22"},
            {"trayStartAtLogin", "MENU_AUTOSTART"},
            {"trayNotifySwitch", "MENU_NOTIFY_SWITCH"},
            {"trayExit", "MENU_33"}};
        // Each object name must exist and carry the text of its language key; the name is printed
        // when the action is missing.
        for (const auto& [name, key] : labels) {
            QVERIFY2(item(name), name);
            QCOMPARE(item(name)->text(), languageText(*h.app, key));
        }
        QCOMPARE(menu->actions().first(), item("trayOpen"));
        QCOMPARE(menu->defaultAction(), item("trayOpen"));
        QVERIFY(item("trayOpen")->font().bold());
        QVERIFY(!item("trayAbout")->font().bold());
        // Triggering About twice must reuse the open dialog rather than open a second one.
        item("trayAbout")->trigger();
        item("trayAbout")->trigger();
        QCOMPARE(openAboutWindows(), 1);
        CAboutDlg* about = h.window->aboutDialog();
        QCOMPARE(about->windowTitle(), languageText(*h.app, "LANG_ABOUT_TITLE"));
        QCOMPARE(about->okButton()->text(), languageText(*h.app, "LANG_ABOUT_OK"));
        QVERIFY(about->linkLabel()->text().contains(QStringLiteral("https://")));
        QCOMPARE(about->versionLabel()->text(),
                 QStringLiteral("Tessera %1").arg(QLatin1String(kTesseraVersion)));
        about->okButton()->click();
        QTRY_COMPARE(openAboutWindows(), 0);
        item("trayAbout")->trigger();
        QCOMPARE(openAboutWindows(), 1);

        // A single click does nothing; a double-click is Open.
        emit tray->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!h.window->isVisible());
        emit tray->systemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QTRY_VERIFY(h.window->isVisible());

        // Exit removes the tray icon and closes the About dialog that is still open.
        QSignalSpy exits(h.window.get(), &CTesseraDlg::exitRequested);
        item("trayExit")->trigger();
        QCOMPARE(exits.count(), 1);
        QVERIFY(!tray->exists());
        QTRY_COMPARE(openAboutWindows(), 0);
    }

    // "Start at login" writes and removes the autostart entry, and shows what is really there
    // when the entry cannot be written.
    void startAtLoginFollowsTheAutostartEntry() {
        IsolatedEnvironment env;
        // The translator returns each key unchanged, so shown texts begin with their keys, which
        // the last check relies on.
        CTrayIcon tray(QString(), [](const char* key) { return QString::fromLatin1(key); });
        QVERIFY(tray.create(QStringLiteral("t"), kTrayIconNoKeyboard));
        QAction* item = tray.menu()->findChild<QAction*>(QStringLiteral("trayStartAtLogin"));
        QVERIFY(item);
        // The default entry must lie under the isolated root, so the user's real autostart folder
        // is never touched.
        const AutostartEntry entry;
        QVERIFY(
            QString::fromStdString(entry.path()).startsWith(QString::fromStdString(env.root())));
        QVERIFY(!item->isChecked());

        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(entry.enabled());
        QVERIFY(
            QString::fromStdString(AutostartEntry::text("x")).contains(QStringLiteral("/Start")));
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!entry.enabled());

        // A file where the autostart folder belongs: nothing can be written there.
        MessageBoxes::clearShownTexts();
        // A plain file named "blocked" stands where the entry's folder would be, so the folder
        // cannot be created and writing x.desktop fails.
        const QString blocked = QString::fromStdString(env.root()) + QStringLiteral("/blocked");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        tray.setAutostartEntry(
            AutostartEntry((blocked + QStringLiteral("/x.desktop")).toStdString()));
        // The failed write leaves the item unchecked, matching what is on disk, and shows exactly
        // one message box.
        item->trigger();
        QVERIFY(!item->isChecked());
        QCOMPARE(MessageBoxes::shownTexts().size(), 1);
        QVERIFY(
            MessageBoxes::shownTexts().front().startsWith(QStringLiteral("MENU_AUTOSTART_FAILED")));
    }

    void longTooltipIsCut() {
        CTrayIcon tray(QString(), [](const char*) { return QString(); });
        // A 200-character tooltip comes back cut to 127 characters.
        QVERIFY(tray.create(QString(200, QLatin1Char('x')), kTrayIconNoKeyboard));
        QCOMPARE(tray.tooltip().size(), 127);
        tray.setIcon(kTrayIconBusy);
        QCOMPARE(tray.shownIconId(), kTrayIconBusy);
        // The busy state has an icon of its own, not a null one.
        QVERIFY(!tray.iconFor(kTrayIconBusy).isNull());
    }

  private:
    XServer& x_;
};

int main(int argc, char** argv) {
    // Creates the X server before QApplication so that, when it is up, Qt connects to its display
    // through xcb; otherwise Qt uses its default platform and initTestCase skips.
    XServer x;
    if (x.ok()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", x.display().toUtf8());
    }
    QApplication app(argc, argv);
    TestTray test(x);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tray.moc"
