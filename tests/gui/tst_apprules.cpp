// Profiles that follow the application in front, for real: Xvfb with openbox, xmessage
// windows activated with xdotool, the program and vkbd as processes, the rules made with
// tessera-cli. Skipped, saying why, when one of these programs is missing.

#include <sys/stat.h>
#include <unistd.h>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <csignal>
#include <cstring>

#include "core/apprules/AppRulesFile.h"
#include "core/device/Commands.h"
#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"
#include "gui/app/CTrayIcon.h"
#include "gui/apprules/AppRulesPage.h"
#include "gui/apprules/AppRulesPart.h"
#include "gui/apprules/WaylandFocusSource.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TraceQueries.h"
#include "support/VkbdProcess.h"
#include "support/XServer.h"

using namespace tessera;
using namespace tessera::test;

namespace {

constexpr std::size_t kInfoProfileByte = 8 + 10;  // payload from byte 8; byte 10 of the block

// The profiles of the information-block writes in vkbd's trace, in order.
std::vector<int> profileWrites(const std::vector<TraceLine>& lines) {
    std::vector<int> profiles;
    for (const TraceLine& line : lines) {
        if (line.kind == '>' && line.command() == static_cast<int>(Command::WriteInfo)) {
            profiles.push_back(line.bytes.size() > kInfoProfileByte ? line.bytes[kInfoProfileByte]
                                                                    : -1);
        }
    }
    return profiles;
}

// A program found on PATH.
CtlResult run(std::vector<std::string> argv) {
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(argv.front()));
    if (!path.isEmpty()) argv.front() = path.toStdString();
    return runProgram(argv);
}

CtlResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), programFolder() + "/tessera-cli");
    return run(args);
}

// Waits until the predicate holds, letting events run; false at the deadline.
template <typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace

class TestAppRules : public QObject {
    Q_OBJECT
  public:
    explicit TestAppRules(XServer& x) : x_(x) {}

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void addedRuleSwitchesWhenItsWindowComesToFront();
    void rapidFocusChangesWriteNothingUntilFocusSettles();
    void processRuleSwitchesAndFallbackReturns();
    void swayFocusSwitchesOnlyOnceSettled();
    void rulesPageEditsTheRulesTheProgramFollows();

  private:
    // vkbd and the program in a fresh environment, the keyboard read.
    bool startProgram(IsolatedEnvironment& env, std::unique_ptr<VkbdProcess>& vkbd,
                      std::unique_ptr<TesseraRun>& program);
    // An xmessage window whose WM_CLASS instance is `name`; its window id.
    QString openWindow(const QString& name);
    bool activate(const QString& id) {
        return run({"xdotool", "windowactivate", "--sync", id.toStdString()}).exitCode == 0;
    }

    XServer& x_;
    QProcess windowManager_;
    std::vector<std::unique_ptr<QProcess>> windows_;
};

void TestAppRules::initTestCase() {
    if (!x_.ok()) QSKIP(qPrintable(x_.why()));
    for (const char* program : {"openbox", "xdotool", "xmessage", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(program)));
        }
    }
    qputenv("DISPLAY", x_.display().toLocal8Bit());
    windowManager_.start(QStringLiteral("openbox"), {});
    QVERIFY(windowManager_.waitForStarted(5000));
    // The window manager is there once it lists what it supports on the root window.
    const bool ready = waitFor(
        [] {
            return run({"xprop", "-root", "_NET_SUPPORTED"}).output.find("_NET_ACTIVE_WINDOW") !=
                   std::string::npos;
        },
        30000);
    QVERIFY2(ready,
             qPrintable(QStringLiteral("openbox (%1): %2")
                            .arg(windowManager_.state())
                            .arg(QString::fromLocal8Bit(windowManager_.readAllStandardError()))));
}

void TestAppRules::cleanupTestCase() {
    windowManager_.terminate();
    windowManager_.waitForFinished(3000);
}

void TestAppRules::cleanup() {
    for (auto& window : windows_) {
        window->kill();
        window->waitForFinished(3000);
    }
    windows_.clear();
}

bool TestAppRules::startProgram(IsolatedEnvironment& env, std::unique_ptr<VkbdProcess>& vkbd,
                                std::unique_ptr<TesseraRun>& program) {
    vkbd = std::make_unique<VkbdProcess>(env.root());
    if (!vkbd->running()) return false;
    program = std::make_unique<TesseraRun>();
    if (!program->start({QStringLiteral("/Start")}) || !program->waitForSocket()) return false;
    if (!vkbd->waitForTrace(lightingReadEnded, std::chrono::seconds(10))) return false;
    vkbd->clearTrace();
    return true;
}

QString TestAppRules::openWindow(const QString& name) {
    auto window = std::make_unique<QProcess>();
    window->start(QStringLiteral("xmessage"),
                  {QStringLiteral("-name"), name, QStringLiteral("-title"), name, name});
    if (!window->waitForStarted(5000)) return {};
    windows_.push_back(std::move(window));
    const CtlResult found = run({"timeout", "10", "xdotool", "search", "--sync", "--classname",
                                 "^" + name.toStdString() + "$"});
    return QString::fromStdString(found.output).split('\n').value(0).trimmed();
}

void TestAppRules::addedRuleSwitchesWhenItsWindowComesToFront() {
    IsolatedEnvironment env;
    std::unique_ptr<VkbdProcess> vkbd;
    std::unique_ptr<TesseraRun> program;
    QVERIFY(startProgram(env, vkbd, program));
    // The running program follows the rules file by itself.
    const CtlResult added = cli({"rules", "add", "xmessage", "2"});
    QVERIFY2(added.exitCode == 0, added.output.c_str());
    const QString id = openWindow(QStringLiteral("hello"));
    QVERIFY(!id.isEmpty());
    QVERIFY(activate(id));
    QVERIFY(vkbd->waitForTrace([](const auto& lines) { return !profileWrites(lines).empty(); }));
    QCOMPARE(profileWrites(vkbd->trace()), std::vector<int>{2});
    // Only the information block: no key map, macro or lighting write.
    for (Command c : {Command::WriteKeymap, Command::WriteMacro, Command::WriteParam}) {
        QVERIFY(!hasRequest(vkbd->trace(), c));
    }
}

void TestAppRules::rapidFocusChangesWriteNothingUntilFocusSettles() {
    IsolatedEnvironment env;
    QCOMPARE(cli({"rules", "add", "first", "1"}).exitCode, 0);
    QCOMPARE(cli({"rules", "add", "second", "2"}).exitCode, 0);
    std::unique_ptr<VkbdProcess> vkbd;
    std::unique_ptr<TesseraRun> program;
    QVERIFY(startProgram(env, vkbd, program));
    const QString first = openWindow(QStringLiteral("first"));
    const QString second = openWindow(QStringLiteral("second"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(activate(first));
    QVERIFY(vkbd->waitForTrace([](const auto& lines) {
        const std::vector<int> writes = profileWrites(lines);
        return !writes.empty() && writes.back() == 1;
    }));
    vkbd->clearTrace();

    // Ten activations in one xdotool run (well within 200 ms): from
    // `second` and back, ending on `first`, whose profile is active. Switching at each
    // change would write; waiting for focus to settle writes nothing.
    std::vector<std::string> burst{"xdotool"};
    for (int i = 0; i < 10; ++i) {
        burst.insert(burst.end(), {"windowactivate", (i % 2 ? first : second).toStdString()});
    }
    QElapsedTimer took;
    took.start();
    QCOMPARE(run(burst).exitCode, 0);
    const qint64 burstMs = took.elapsed();
    // Then `second` for good: its write comes after anything the burst could have caused.
    QVERIFY(activate(second));
    QVERIFY(vkbd->waitForTrace([](const auto& lines) {
        const std::vector<int> writes = profileWrites(lines);
        return !writes.empty() && writes.back() == 2;
    }));
    if (burstMs >= 200) qWarning("the burst took %lld ms here, not under 200", burstMs);
    QCOMPARE(profileWrites(vkbd->trace()), std::vector<int>{2});
}

void TestAppRules::processRuleSwitchesAndFallbackReturns() {
    IsolatedEnvironment env;
    QCOMPARE(cli({"rules", "add", "--process", "tessera-game.exe", "2"}).exitCode, 0);
    QCOMPARE(cli({"rules", "fallback", "0"}).exitCode, 0);
    std::unique_ptr<VkbdProcess> vkbd;
    std::unique_ptr<TesseraRun> program;
    QVERIFY(startProgram(env, vkbd, program));

    // As Wine shows a Windows program: its path in the command line (the shell stays).
    QProcess game;
    game.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60; true"),
                                      QStringLiteral("C:\\Games\\tessera-game.exe")});
    QVERIFY(game.waitForStarted(5000));
    QVERIFY(vkbd->waitForTrace([](const auto& lines) { return !profileWrites(lines).empty(); }));
    QCOMPARE(profileWrites(vkbd->trace()), std::vector<int>{2});
    game.kill();
    game.waitForFinished(3000);
    QVERIFY(vkbd->waitForTrace([](const auto& lines) { return profileWrites(lines).size() >= 2; }));
    QCOMPARE(profileWrites(vkbd->trace()), (std::vector<int>{2, 0}));
}

// A headless sway as its own compositor. Sway refuses to run as root, so when the tests run as
// root it runs as the unprivileged user "nobody" (through setpriv); its runtime folder is that
// user's, and the clients started here (root) may still connect to it.
class HeadlessSway {
  public:
    HeadlessSway() {
        const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (sway.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("swaymsg")).isEmpty()) {
            why_ = QStringLiteral("sway is not installed");
            return;
        }
        QStringList command{sway, QStringLiteral("-c"), QStringLiteral("/dev/null")};
        if (::geteuid() == 0) {
            if (setpriv.isEmpty()) {
                why_ = QStringLiteral("sway cannot run as root and setpriv is missing");
                return;
            }
            command =
                QStringList{setpriv, QStringLiteral("--reuid=65534"),
                            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                command;
            ::chown(runtime_.path().c_str(), 65534, 65534);
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime_.path()));
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(runtime_.path()));
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        process_.setProcessEnvironment(environment);
        process_.start(command.takeFirst(), command);
        if (!process_.waitForStarted(5000) ||
            !waitFor([this] { return !socket().isEmpty() && !ipcSocket().isEmpty(); })) {
            why_ = QStringLiteral("sway did not start: ") + process_.readAllStandardError();
            return;
        }
        ok_ = true;
    }
    ~HeadlessSway() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool ok() const { return ok_; }
    const QString& why() const { return why_; }
    std::string runtime() const { return runtime_.path(); }
    QString socket() const {
        return QDir(QString::fromStdString(runtime_.path()))
            .entryList({QStringLiteral("wayland-*")}, QDir::System)
            .filter(QRegularExpression(QStringLiteral("^wayland-\\d+$")))
            .value(0);
    }
    QString ipcSocket() const {
        const QStringList found = QDir(QString::fromStdString(runtime_.path()))
                                      .entryList({QStringLiteral("sway-ipc.*")}, QDir::System);
        return found.isEmpty() ? QString()
                               : QString::fromStdString(runtime_.path()) + '/' + found.front();
    }

  private:
    TempDir runtime_;
    QProcess process_;
    QString why_;
    bool ok_ = false;
};

// A Qt window whose Wayland app_id is argv[2], until it is killed.
int showWindow(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[2]));
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(200, 100);
    window.show();
    return app.exec();
}

void TestAppRules::swayFocusSwitchesOnlyOnceSettled() {
    HeadlessSway sway;
    if (!sway.ok()) QSKIP(qPrintable(sway.why()));
    IsolatedEnvironment env;
    env.set("WAYLAND_DISPLAY", sway.runtime() + "/" + sway.socket().toStdString());
    env.set("DISPLAY", std::nullopt);
    QCOMPARE(cli({"rules", "add", "tessera-first", "1"}).exitCode, 0);
    QCOMPARE(cli({"rules", "add", "tessera-second", "2"}).exitCode, 0);
    std::unique_ptr<VkbdProcess> vkbd;
    std::unique_ptr<TesseraRun> program;
    QVERIFY(startProgram(env, vkbd, program));
    const std::string ipc = sway.ipcSocket().toStdString();
    const auto swaymsg = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"swaymsg", "-s", ipc};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv);
    };
    for (const char* id : {"tessera-first", "tessera-second"}) {
        auto window = std::make_unique<QProcess>();
        window->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--window"), QString::fromLatin1(id)});
        QVERIFY(window->waitForStarted(5000));
        windows_.push_back(std::move(window));
        QVERIFY(waitFor([&] {
            return swaymsg({"-t", "get_tree"}).output.find(std::string("\"") + id + "\"") !=
                   std::string::npos;
        }));
    }
    const auto focus = [](const char* id) { return std::string("[app_id=\"") + id + "\"] focus"; };
    QCOMPARE(swaymsg({focus("tessera-first")}).exitCode, 0);
    QVERIFY(vkbd->waitForTrace([](const auto& lines) {
        const std::vector<int> writes = profileWrites(lines);
        return !writes.empty() && writes.back() == 1;
    }));
    vkbd->clearTrace();
    // Ten focus changes, one message each (sway sends only the end state of one message),
    // from the second window and back to the first, whose profile is active: nothing is
    // written. Then the second for good: one write.
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(swaymsg({focus(i % 2 ? "tessera-first" : "tessera-second")}).exitCode, 0);
    }
    const qint64 burstMs = took.elapsed();
    QCOMPARE(swaymsg({focus("tessera-second")}).exitCode, 0);
    QVERIFY(vkbd->waitForTrace([](const auto& lines) {
        const std::vector<int> writes = profileWrites(lines);
        return !writes.empty() && writes.back() == 2;
    }));
    if (burstMs >= 200) qWarning("the burst took %lld ms here, not under 200", burstMs);
    QCOMPARE(profileWrites(vkbd->trace()), std::vector<int>{2});

    // What the rules page offers to pick: both windows, by app id.
    WaylandFocusSource source;
    QVERIFY(source.start([](const FocusedApplication&) {}));
    std::vector<std::string> open;
    for (const FocusedApplication& application : source.openApplications()) {
        open.push_back(application.ids.at(0));
    }
    std::sort(open.begin(), open.end());
    QCOMPARE(open, (std::vector<std::string>{"tessera-first", "tessera-second"}));
}

// The rules page in the profile manager, in this process against vkbd, under Xvfb with
// openbox: a rule typed there switches when its window comes to front; one picked from the
// windows open now; moved, removed, paused (the tray's item follows); a damaged rules file is
// named, kept beside the new one, and the page goes on working; the desktop helper installs.
void TestAppRules::rulesPageEditsTheRulesTheProgramFollows() {
    IsolatedEnvironment env;
    env.set("XDG_CURRENT_DESKTOP", "KDE");
    VkbdProcess vkbd(env.root());
    QVERIFY(vkbd.running());
    const QString hello = openWindow(QStringLiteral("hello"));
    const QString second = openWindow(QStringLiteral("second"));
    QVERIFY(!hello.isEmpty() && !second.isEmpty());
    qputenv("TESSERA_APP_RULES_SETTLE_MS", "0");
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    QVERIFY(h.settle());
    AppRulesPage* page = h.window->appRules()->page();
    QVERIFY(page);
    auto* manager = qobject_cast<CTessera_DlgProfile*>(page->parentWidget());
    QVERIFY(manager);
    QVERIFY(manager->prepare());
    manager->show();
    QCOMPARE(manager->pageTabs()->count(), 2);
    QCOMPARE(manager->pageTabs()->tabText(1), languageText(*h.app, "RULES_TAB"));
    manager->showPage(1);
    QVERIFY(page->isVisible() && !manager->list()->isVisible());
    const auto saved = [] { return AppRulesFile::load(AppRulesFile::defaultPath()); };

    // Typed: the active profile at first, then profile 3 (2) and a lighting mode.
    QTest::keyClicks(page->newPattern(), QStringLiteral("hello"));
    QTest::keyClick(page->newPattern(), Qt::Key_Return);
    QCOMPARE(page->table()->rowCount(), 1);
    QCOMPARE(saved().rules->rules.at(0).pattern, "hello");
    QCOMPARE(saved().rules->rules.at(0).target.profile, 0);
    QCOMPARE(page->modeBox(0)->itemText(4), QStringLiteral("3: Ocean"));
    page->profileBox(0)->setCurrentIndex(2);
    emit page->profileBox(0)->activated(2);
    QCOMPARE(saved().rules->rules.at(0).target, (AppRuleTarget{2, std::nullopt}));
    vkbd.clearTrace();
    QVERIFY(activate(hello));
    QTRY_VERIFY_WITH_TIMEOUT(!profileWrites(vkbd.trace()).empty(), 10000);
    QCOMPARE(profileWrites(vkbd.trace()), std::vector<int>{2});

    // Picked from the windows open now.
    QTimer::singleShot(0, page, [page] {
        QMenu* open = page->findChild<QMenu*>(QStringLiteral("rulesOpenApplications"));
        QVERIFY(open);
        for (QAction* action : open->actions()) {
            if (action->text().startsWith(QLatin1String("second"))) action->trigger();
        }
        open->close();
    });
    page->pickOpenApplication();
    QCOMPARE(page->table()->rowCount(), 2);
    QCOMPARE(saved().rules->rules.at(1).pattern, "second");

    // Moved up, the first removed.
    page->table()->selectRow(1);
    page->moveSelected(-1);
    QCOMPARE(saved().rules->rules.at(0).pattern, "second");
    QCOMPARE(saved().rules->rules.at(1).pattern, "hello");
    page->table()->selectRow(0);
    page->removeSelected();
    QCOMPARE(saved().rules->rules.size(), std::size_t{1});
    QCOMPARE(saved().rules->rules.at(0).pattern, "hello");

    // Paused here: the file and the tray's item say so.
    QAction* trayPause = h.window->trayIcon()->menu()->findChild<QAction*>("trayPauseRules");
    QVERIFY(trayPause && !trayPause->isChecked());
    page->pauseSwitch()->click();
    QVERIFY(saved().rules->paused);
    QVERIFY(trayPause->isChecked());
    // Resumed from the command line: the switch follows.
    QCOMPARE(cli({"rules", "resume"}).exitCode, 0);
    QTRY_VERIFY(!page->pauseSwitch()->isChecked());

    // A damaged file: named on the page, the rules in use stay shown and editable.
    const std::string damaged = "{\"rules\": [{\"application\": \"x\", \"profile\": 7}]}";
    QVERIFY(writeFileAtomically(AppRulesFile::defaultPath(), damaged));
    QTRY_VERIFY(page->message()->text().contains(QLatin1String("profile")));
    QCOMPARE(page->table()->rowCount(), 1);
    QTest::keyClicks(page->newPattern(), QStringLiteral("third"));
    QTest::keyClick(page->newPattern(), Qt::Key_Return);
    QCOMPARE(saved().rules->rules.size(), std::size_t{2});
    const auto kept = readWholeFile(AppRulesFile::defaultPath() + ".damaged");
    QVERIFY(kept);
    QCOMPARE(std::string(kept->begin(), kept->end()), damaged);
    QTRY_VERIFY(page->message()->text().isEmpty());

    // The desktop helper: copied into the user's folder, the command to enable it shown.
    page->installDesktopHelper();
    QVERIFY(fileExists(UserFolders::dataHome() + "kwin/scripts/tessera-focus/metadata.json"));
    QVERIFY(page->message()->text().contains(QLatin1String("kwriteconfig6")));
    if (const QByteArray shots = qgetenv("TESSERA_SCREENSHOTS"); !shots.isEmpty()) {
        page->layout()->activate();
        manager->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/rules-page.png"));
    }
    manager->reject();
    qunsetenv("TESSERA_APP_RULES_SETTLE_MS");
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0) return showWindow(argc, argv);
    XServer x;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAppRules test(x);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_apprules.moc"
