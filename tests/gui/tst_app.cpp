// The built program as real processes, each run with its own per-user folders against a real
// vkbd: single instance, "/Start" and "/Kill", messages through the instance socket, and the
// silent ends of a start that cannot go on.

#include <QtTest>
#include <csignal>

#include "core/device/Commands.h"
#include "gui/app/InstanceChannel.h"
#include "gui/app/StartupSwitches.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TraceQueries.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

class TestApp : public QObject {
    Q_OBJECT
  private slots:
    void switchesIgnoreLetterCase_data();
    void switchesIgnoreLetterCase();
    void secondStartAsksTheFirstToOpen();
    void killEndsTheRunningInstance_data();
    void killEndsTheRunningInstance();
    void killWithoutInstanceDoesNotStart();
    void anotherSessionsInstanceIsLeftAlone();
    void secondStartWhileFirstIsStarting();
    void wrongTagThroughTheSocketIsIgnored();
    void noToolkitThreadWaitsForTheExit();
    void signalEndsLikeTheExitCommand_data();
    void signalEndsLikeTheExitCommand();
    void startThatCannotGoOnEndsQuietly_data();
    void startThatCannotGoOnEndsQuietly();
    void missingRuntimeFolderStillKeepsOneInstance_data();
    void missingRuntimeFolderStillKeepsOneInstance();
    void socketOfAKilledProgramIsRemoved();
    void noFolderForTheLockRefusesToStart();
};

void TestApp::switchesIgnoreLetterCase_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("expected");
    QTest::newRow("/Kill") << "/Kill" << int(StartupSwitch::Kill);
    QTest::newRow("/kill") << "/kill" << int(StartupSwitch::Kill);
    QTest::newRow("/KILL") << "/KILL" << int(StartupSwitch::Kill);
    QTest::newRow("/start") << "/start" << int(StartupSwitch::Start);
    QTest::newRow("/START") << "/START" << int(StartupSwitch::Start);
    QTest::newRow("-start") << "-start" << int(StartupSwitch::None);
    QTest::newRow("/Starting") << "/Starting" << int(StartupSwitch::None);
    QTest::newRow("empty") << "" << int(StartupSwitch::None);
}

void TestApp::switchesIgnoreLetterCase() {
    QFETCH(QString, argument);
    QFETCH(int, expected);
    QCOMPARE(int(startupSwitchOf(argument.toStdString())), expected);
}

void TestApp::secondStartAsksTheFirstToOpen() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    QVERIFY2(vkbd.running(), vkbd.startError().c_str());
    TesseraRun first;
    QVERIFY(first.start({QStringLiteral("/Start")}));
    QVERIFY(first.waitForSocket());
    // The first has read the keyboard once its lighting read (the last of the arrival) ended.
    QVERIFY(vkbd.waitForTrace(lightingReadEnded, std::chrono::seconds(10)));
    vkbd.clearTrace();

    TesseraRun second;
    QVERIFY(second.start({QStringLiteral("/start")}));
    QVERIFY(second.waitForExit());
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.standardError().isEmpty());
    // MSG_OPEN reached the first: it shows its window and checks the firmware version.
    QVERIFY(vkbd.waitForTrace([](const auto& l) { return hasRequest(l, Command::ReadInfo); }));
    QVERIFY(first.running());
}

void TestApp::killEndsTheRunningInstance_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("/Kill") << QStringList{QStringLiteral("/Kill")};
    QTest::newRow("/KILL, later arguments never looked at")
        << QStringList{QStringLiteral("/KILL"), QStringLiteral("/Start")};
}

void TestApp::killEndsTheRunningInstance() {
    QFETCH(QStringList, arguments);
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    TesseraRun first;
    QVERIFY(first.start());
    QVERIFY(first.waitForSocket());
    QTRY_VERIFY(namedEventExists(1));  // created just after the window is tagged
    TesseraRun killer;
    QVERIFY(killer.start(arguments));
    QVERIFY(killer.waitForExit());
    QCOMPARE(killer.exitCode(), 0);
    QVERIFY(first.waitForExit());
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(first.socketPath()));
    QVERIFY(!namedEventExists(1) && !namedEventExists(210));
}

void TestApp::killWithoutInstanceDoesNotStart() {
    IsolatedEnvironment env;
    TesseraRun killer;
    QVERIFY(killer.start({QStringLiteral("/kill")}));
    QVERIFY(killer.waitForExit());
    QCOMPARE(killer.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(killer.socketPath()));
}

// Another `tessera` of this user with another runtime folder (another session), started
// first so that its pid is the lower: a second start and "/Kill" reach this session's
// instance, and its exit leaves the other's named events in place.
void TestApp::anotherSessionsInstanceIsLeftAlone() {
    IsolatedEnvironment otherSession;
    const std::string otherFolder = otherSession.runtimeDir() + "/";
    TesseraRun other;
    QVERIFY(other.start());
    QVERIFY(other.waitForSocket());
    QTRY_VERIFY(namedEventExists(1, otherFolder));

    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    TesseraRun first;
    QVERIFY(first.start({QStringLiteral("/Start")}));
    QVERIFY(first.waitForSocket());
    QVERIFY(vkbd.waitForTrace(lightingReadEnded, std::chrono::seconds(10)));
    QTRY_VERIFY(namedEventExists(1));
    vkbd.clearTrace();

    TesseraRun second;
    QVERIFY(second.start());
    QVERIFY(second.waitForExit());
    QVERIFY(vkbd.waitForTrace([](const auto& l) { return hasRequest(l, Command::ReadInfo); }));

    TesseraRun killer;
    QVERIFY(killer.start({QStringLiteral("/Kill")}));
    QVERIFY(killer.waitForExit());
    QVERIFY(first.waitForExit());
    QVERIFY(!namedEventExists(1));
    QVERIFY(other.running());
    QVERIFY(namedEventExists(1, otherFolder) && namedEventExists(210, otherFolder));
}

void TestApp::secondStartWhileFirstIsStarting() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    TesseraRun first;
    TesseraRun second;
    QVERIFY(first.start());
    QVERIFY(second.start());  // at once: the first may not be tagged yet
    // Whichever took the single-instance lock runs on; the other ends with 0, never waiting
    // on the first (which may be showing a message box meanwhile).
    QTRY_VERIFY_WITH_TIMEOUT(!first.running() || !second.running(), 5000);
    TesseraRun& ended = first.running() ? second : first;
    TesseraRun& survivor = first.running() ? first : second;
    QCOMPARE(ended.exitCode(), 0);
    QVERIFY(survivor.waitForSocket());
    QVERIFY(survivor.running());
}

void TestApp::wrongTagThroughTheSocketIsIgnored() {
    IsolatedEnvironment env;
    TesseraRun first;
    QVERIFY(first.start());
    QVERIFY(first.waitForSocket());
    const std::string socket = first.socketPath().toStdString();
    std::uint32_t answer = 99;
    QVERIFY(sendInstanceMessage(socket, {msg::kKill, 0, 0}, 5000, &answer));
    QCOMPARE(answer, 0u);
    QVERIFY(!first.waitForExit(300));
    QVERIFY(sendInstanceMessage(socket, {msg::kKill, msg::kKillTag, 0}, 5000, &answer));
    QCOMPARE(answer, 1u);
    QVERIFY(first.waitForExit());
    QVERIFY2(first.exitCode() == 0, qPrintable(first.standardError()));
}

// The toolkit draws the skin on its shared thread pool. A pool thread still waiting for work
// at the exit is woken by the application's destructor, which does not wait for the thread
// to end: a slow one ends after the toolkit's per-thread storage is gone and leaves its thread
// data behind, which LeakSanitizer reports as the program's leak.
void TestApp::noToolkitThreadWaitsForTheExit() {
    IsolatedEnvironment env;
    TesseraRun first;
    QVERIFY(first.start());
    QVERIFY(first.waitForSocket());
    const std::string socket = first.socketPath().toStdString();
    std::uint32_t answer = 99;
    // Answered by the event loop, after the whole start-up.
    QVERIFY(sendInstanceMessage(socket, {msg::kOpen, 0, 0}, 5000, &answer));
    QCOMPARE(answer, 0u);
    QVERIFY(first.threadNames().contains(QStringLiteral("tessera")));
    // The toolkit's name for its pool threads; one may still be ending its last piece of work.
    QTRY_VERIFY2(!first.threadNames().contains(QStringLiteral("Thread (pooled)")),
                 qPrintable(first.threadNames().join(", ")));
    QVERIFY(sendInstanceMessage(socket, {msg::kKill, msg::kKillTag, 0}, 5000, &answer));
    QVERIFY(first.waitForExit());
    QVERIFY2(first.exitCode() == 0, qPrintable(first.standardError()));
}

void TestApp::signalEndsLikeTheExitCommand_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestApp::signalEndsLikeTheExitCommand() {
    QFETCH(int, signal);
    IsolatedEnvironment env;
    TesseraRun first;
    QVERIFY(first.start());
    QVERIFY(first.waitForSocket());
    QTRY_VERIFY(namedEventExists(1));
    QCOMPARE(::kill(static_cast<pid_t>(first.pid()), signal), 0);
    QVERIFY(first.waitForExit());
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(first.socketPath()));
    QVERIFY(!namedEventExists(1) && !namedEventExists(210));
}

void TestApp::startThatCannotGoOnEndsQuietly_data() {
    QTest::addColumn<QString>("leaveOut");
    QTest::addColumn<QString>("named");  // what the one line on stderr mentions
    QTest::newRow("device library missing") << "libnexlink.so"
                                            << "libnexlink.so";
    QTest::newRow("skin image missing") << "Skins/main_down.jpg"
                                        << "main_down.jpg";
}

void TestApp::startThatCannotGoOnEndsQuietly() {
    QFETCH(QString, leaveOut);
    QFETCH(QString, named);
    IsolatedEnvironment env;
    const QString folder = QString::fromStdString(env.dir().folder("program"));
    QVERIFY(copyProgramFolder(folder, {leaveOut}));
    TesseraRun run(folder);
    QVERIFY(run.start());
    QVERIFY(run.waitForExit());
    QCOMPARE(run.exitCode(), 0);
    const QString error = run.standardError().trimmed();
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(error.count(QLatin1Char('\n')), 0);
    // The lock went with it: the next start runs.
    QVERIFY(copyProgramFolder(folder));
    TesseraRun again(folder);
    QVERIFY(again.start());
    QVERIFY(again.waitForSocket());
}

void TestApp::missingRuntimeFolderStillKeepsOneInstance_data() {
    QTest::addColumn<QString>("runtime");  // under the test's folder
    QTest::addColumn<QString>("lockFolder");
    QTest::newRow("missing: made") << "gone"
                                   << "gone";
    QTest::newRow("cannot be made: the per-user folder") << "file/run"
                                                         << "data/TZ740LUX-MK";
}

// XDG_RUNTIME_DIR names a folder that does not exist (a session that lost it): the lock file
// could not be opened there, yet a second start must still find the first.
void TestApp::missingRuntimeFolderStillKeepsOneInstance() {
    QFETCH(QString, runtime);
    QFETCH(QString, lockFolder);
    IsolatedEnvironment env;
    QFile blocker(QString::fromStdString(env.root() + "/file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where a folder would have to be
    blocker.close();
    env.set("XDG_RUNTIME_DIR", env.root() + "/" + runtime.toStdString());
    TesseraRun first;
    QVERIFY(first.start());
    QVERIFY2(first.waitForSocket(), qPrintable(first.standardError()));
    QVERIFY(QFileInfo::exists(QString::fromStdString(env.root()) + "/" + lockFolder +
                              "/PX73M41D.lock"));

    TesseraRun second;
    QVERIFY(second.start());
    QVERIFY(second.waitForExit());
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.standardError().contains(QStringLiteral("already running")),
             qPrintable(second.standardError()));
    QVERIFY(first.running());
}

// A program killed outright cannot remove its socket: the next one does.
void TestApp::socketOfAKilledProgramIsRemoved() {
    IsolatedEnvironment env;
    TesseraRun killed;
    QVERIFY(killed.start());
    QVERIFY(killed.waitForSocket());
    const QString leftOver = killed.socketPath();
    QCOMPARE(::kill(static_cast<pid_t>(killed.pid()), SIGKILL), 0);
    QVERIFY(killed.waitForExit());
    QVERIFY(QFileInfo::exists(leftOver));

    TesseraRun next;
    QVERIFY(next.start());
    QVERIFY(next.waitForSocket());
    QVERIFY(!QFileInfo::exists(leftOver));
}

// Neither the runtime folder nor the per-user folder can hold the lock file: no start runs
// unguarded; it says why and ends.
void TestApp::noFolderForTheLockRefusesToStart() {
    IsolatedEnvironment env;
    QFile blocker(QString::fromStdString(env.root() + "/file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.set("XDG_RUNTIME_DIR", env.root() + "/file/run");
    env.set("XDG_DATA_HOME", env.root() + "/file/data");
    TesseraRun run;
    QVERIFY(run.start());
    QVERIFY(run.waitForExit());
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.standardError().contains(QStringLiteral("instance lock file")),
             qPrintable(run.standardError()));
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
