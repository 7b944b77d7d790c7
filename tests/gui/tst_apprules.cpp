// Profiles that follow the application in front, for real: Xvfb with openbox, xmessage
// windows activated with xdotool, the program and vkbd as processes, the rules made with
// tessera-cli. Skipped, saying why, when one of these programs is missing.

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>

#include "core/device/Commands.h"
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
    void rapidFocusChangesWriteOnceForTheLast();
    void processRuleSwitchesAndFallbackReturns();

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
    QVERIFY(waitFor([] {
        return run({"xprop", "-root", "_NET_SUPPORTED"}).output.find("_NET_ACTIVE_WINDOW") !=
               std::string::npos;
    }));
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

void TestAppRules::rapidFocusChangesWriteOnceForTheLast() {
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

    // Ten activations in one xdotool run (well within 200 ms), ending on `second`.
    std::vector<std::string> burst{"xdotool"};
    for (int i = 0; i < 10; ++i) {
        burst.insert(burst.end(), {"windowactivate", (i % 2 ? second : first).toStdString()});
    }
    QElapsedTimer took;
    took.start();
    QCOMPARE(run(burst).exitCode, 0);
    const qint64 burstMs = took.elapsed();
    QVERIFY(vkbd->waitForTrace([](const auto& lines) { return !profileWrites(lines).empty(); }));
    // Back to `first`: its write comes after anything the burst could still have caused.
    QVERIFY(activate(first));
    QVERIFY(vkbd->waitForTrace([](const auto& lines) { return profileWrites(lines).size() >= 2; }));
    if (burstMs < 200) {
        QCOMPARE(profileWrites(vkbd->trace()), (std::vector<int>{2, 1}));
    } else {
        qWarning("the burst took %lld ms here; only the last write is checked", burstMs);
        QCOMPARE(profileWrites(vkbd->trace()).back(), 1);
    }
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

int main(int argc, char** argv) {
    XServer x;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAppRules test(x);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_apprules.moc"
