// The tray icon with a real notification area: Xvfb on a free display with trayer in it.
// Skipped, saying why, when either program is missing.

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

int openAboutWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CAboutDlg*>(w) && w->isVisible()) ++n;
    }
    return n;
}

}  // namespace

class TestTray : public QObject {
    Q_OBJECT
  public:
    explicit TestTray(XServer& x) : x_(x) {}

  private slots:
    void initTestCase() {
        if (!x_.ok()) QSKIP(qPrintable(x_.why()));
        QVERIFY(x_.startTray());
        QVERIFY2(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000),
                 "trayer did not offer a notification area");
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
    }

    void iconFollowsTheKeyboard() {
        IsolatedEnvironment env;
        VkbdProcess vkbd(env.root());
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        CTrayIcon* tray = h.window->trayIcon();
        QVERIFY(tray->exists());
        QCOMPARE(tray->tooltip(),
                 CTrayIcon::cutTooltip(languageText(*h.app, "KEYBOARD_TRAY_DESC")));
        QTRY_COMPARE(tray->shownIconId(), kTrayIconKeyboard);

        QCOMPARE(vkbd.ctl({"consumer", "1811"}).exitCode, 0);
        QTRY_COMPARE(tray->shownIconId(), kTrayIconBusy);
        QCOMPARE(vkbd.ctl({"consumer", "1810"}).exitCode, 0);
        QTRY_COMPARE(tray->shownIconId(), kTrayIconKeyboard);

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
        QMenu* menu = tray->menu();
        QVERIFY(menu);
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QCOMPARE(actions[0]->text(), languageText(*h.app, "MENU_11"));
        QCOMPARE(actions[1]->text(), languageText(*h.app, "MENU_22"));
        QCOMPARE(actions[2]->text(), languageText(*h.app, "MENU_AUTOSTART"));
        QCOMPARE(actions[3]->text(), languageText(*h.app, "MENU_33"));
        QCOMPARE(menu->defaultAction(), actions[0]);
        QVERIFY(actions[0]->font().bold());
        QVERIFY(!actions[1]->font().bold());

        actions[1]->trigger();
        actions[1]->trigger();
        QCOMPARE(openAboutWindows(), 1);
        CAboutDlg* about = h.window->aboutDialog();
        QCOMPARE(about->windowTitle(), languageText(*h.app, "LANG_ABOUT_TITLE"));
        QCOMPARE(about->okButton()->text(), languageText(*h.app, "LANG_ABOUT_OK"));
        QVERIFY(about->linkLabel()->text().contains(QStringLiteral("https://")));
        QCOMPARE(about->versionLabel()->text(),
                 QStringLiteral("Tessera %1").arg(QLatin1String(kTesseraVersion)));
        about->okButton()->click();
        QTRY_COMPARE(openAboutWindows(), 0);
        actions[1]->trigger();
        QCOMPARE(openAboutWindows(), 1);

        // A single click does nothing; a double-click is Open.
        emit tray->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!h.window->isVisible());
        emit tray->systemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QTRY_VERIFY(h.window->isVisible());

        QSignalSpy exits(h.window.get(), &CTesseraDlg::exitRequested);
        actions[3]->trigger();
        QCOMPARE(exits.count(), 1);
        QVERIFY(!tray->exists());
        QTRY_COMPARE(openAboutWindows(), 0);
    }

    // "Start at login" writes and removes the autostart entry, and shows what is really there
    // when the entry cannot be written.
    void startAtLoginFollowsTheAutostartEntry() {
        IsolatedEnvironment env;
        CTrayIcon tray(QString(), [](const char* key) { return QString::fromLatin1(key); });
        QVERIFY(tray.create(QStringLiteral("t"), kTrayIconNoKeyboard));
        QAction* item = tray.menu()->findChild<QAction*>(QStringLiteral("trayStartAtLogin"));
        QVERIFY(item);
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
        const QString blocked = QString::fromStdString(env.root()) + QStringLiteral("/blocked");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        tray.setAutostartEntry(
            AutostartEntry((blocked + QStringLiteral("/x.desktop")).toStdString()));
        item->trigger();
        QVERIFY(!item->isChecked());
        QCOMPARE(MessageBoxes::shownTexts().size(), 1);
        QVERIFY(
            MessageBoxes::shownTexts().front().startsWith(QStringLiteral("MENU_AUTOSTART_FAILED")));
    }

    void longTooltipIsCut() {
        CTrayIcon tray(QString(), [](const char*) { return QString(); });
        QVERIFY(tray.create(QString(200, QLatin1Char('x')), kTrayIconNoKeyboard));
        QCOMPARE(tray.tooltip().size(), 127);
        tray.setIcon(kTrayIconBusy);
        QCOMPARE(tray.shownIconId(), kTrayIconBusy);
        QVERIFY(!tray.iconFor(kTrayIconBusy).isNull());
    }

  private:
    XServer& x_;
};

int main(int argc, char** argv) {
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
