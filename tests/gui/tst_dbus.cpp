// The running program on the session bus, against a real vkbd: each method's traffic and
// what it leaves on the keyboard, bad arguments answered with their error and no traffic,
// the signals of the keyboard's own events, the introspection file, and tessera-cli giving
// the same output through the program as on its own. Run under dbus-run-session (ctest).

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "core/device/Commands.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/lighting/LightingRecord.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/WorkingProfile.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TraceQueries.h"
#include "support/VkbdMemory.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

const QString kName = QStringLiteral("org.tessera.Tessera1");
const QString kPath = QStringLiteral("/org/tessera/Tessera1");
const QString kInterface = QStringLiteral("org.tessera.Tessera1.Keyboard");

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

// Sends a blocking method call on kInterface and returns whatever comes back, a reply or an error
// message. The two-minute time-out leaves room for calls that wait for a slow keyboard to be read
// again, where the bus's default time-out would give up sooner.
QDBusMessage call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, 120000);
}

// Reads one property through org.freedesktop.DBus.Properties.Get. Any error reply, for example
// when the program is not on the bus, gives an invalid QVariant, which then reads as false or 0 in
// the comparisons below.
QVariant busProperty(const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << kInterface << name;
    const QDBusMessage reply = bus().call(message);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    // The reply's first argument is a variant wrapped in QDBusVariant, so it is unwrapped twice:
    // once to QDBusVariant, then to the value itself.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Runs the tessera-cli beside the test binary with the given arguments. Without --direct the tool
// goes through the running program; toolGivesTheSameOutputThroughTheProgram shows that only a
// --direct run opens the keyboard itself.
CtlResult cli(const QStringList& arguments) {
    std::vector<std::string> argv{programFolder() + "/tessera-cli"};
    for (const QString& a : arguments) argv.push_back(a.toStdString());
    return runProgram(argv);
}

// True only for a request line ('>') whose command is one of the five write commands; reads and
// the keyboard's answers never count.
bool isWrite(const TraceLine& line) {
    const int c = line.command();
    return line.kind == '>' && (c == int(Command::WriteInfo) || c == int(Command::WriteParam) ||
                                c == int(Command::WriteKeymap) || c == int(Command::WriteMacro) ||
                                c == int(Command::WriteColors));
}

// Counts requests sent to the keyboard: every '>' line when writesOnly is false, only writes when
// it is true. badArgumentsSendNothing passes its reads column here, so a refusal that must read
// the keyboard first is still held to zero writes.
int requests(const std::vector<TraceLine>& lines, bool writesOnly) {
    int count = 0;
    for (const TraceLine& line : lines) {
        if (line.kind == '>' && (!writesOnly || isWrite(line))) ++count;
    }
    return count;
}

// The program's signals as "Name argument" lines.
class SignalLog : public QObject {
    Q_OBJECT
  public:
    // Subscribes by member name to each of the five signals on the program's name, path and
    // interface. Signals reach take only while the event loop runs, which is why the tests poll
    // lines with QTRY_ macros or qWaitFor rather than reading it right after an action.
    SignalLog() {
        for (const char* name : {"KeyboardAdded", "KeyboardRemoved", "ActiveProfileChanged",
                                 "LightingChanged", "AssignmentsChanged"}) {
            bus().connect(kName, kPath, kInterface, QString::fromLatin1(name), this,
                          SLOT(take(QDBusMessage)));
        }
    }
    // Kept in arrival order. Tests clear it when they want to see only what a later step causes.
    QStringList lines;

  public slots:
    void take(const QDBusMessage& signal) {
        // Arguments follow the member name, separated by single spaces, for example
        // "ActiveProfileChanged 2". A signal without arguments, such as KeyboardRemoved, leaves
        // just the name.
        QString line = signal.member();
        for (const QVariant& argument : signal.arguments()) line += ' ' + argument.toString();
        lines << line;
    }
};

// The program started in the tray against vkbd, on the bus, the keyboard read.
struct Session {
    // Declared first, so by the language's rules it is destroyed last, after the program and after
    // the virtual keyboard started on its root.
    IsolatedEnvironment env;
    // Held by pointer because it can only be made once env exists and the registry value has been
    // written.
    std::unique_ptr<VkbdProcess> vkbd;
    TesseraRun program;

    // The order matters: the registry value is written, then the virtual keyboard starts, then the
    // program with /Start. The session counts as started only once the program's socket is up, the
    // trace shows the lighting read ended (within ten seconds) and the bus name is registered
    // (within another ten). A false result at any step leaves the caller's QVERIFY to fail.
    bool start() {
        // Written for the current user before anything starts, so the program finds this value
        // from its very start.
        Registry::forCurrentUser().writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        vkbd = std::make_unique<VkbdProcess>(env.root());
        if (!vkbd->running() || !program.start({QStringLiteral("/Start")}) ||
            !program.waitForSocket() ||
            !vkbd->waitForTrace(lightingReadEnded, std::chrono::seconds(10))) {
            return false;
        }
        // isServiceRegistered returns a reply whose value() blocks for the answer. The lambda is
        // polled until it is true or 10000 ms pass.
        return QTest::qWaitFor([] { return bus().interface()->isServiceRegistered(kName).value(); },
                               10000);
    }
    // Two macros on the keyboard, through the bus.
    bool seedMacros() {
        // The profile holds nothing but the two macros, numbered in the order they are pushed:
        // Swap gets 0 + 1 = 1, Combo gets 1 + 1 = 2. The AssignKey row's readback "macro 2
        // \"Combo\"" and the RemoveMacro row's "macros: 1" rely on these numbers.
        auto seed = std::make_unique<WorkingProfile>();
        for (const char16_t* name : {u"Swap", u"Combo"}) {
            MacroRecord macro;
            macro.name = name;
            macro.number = static_cast<std::uint16_t>(seed->macros.size() + 1);
            // Both macros get the same two actions. The tests look only at their names, numbers
            // and count.
            macro.actions = {{50, 0x01E, 0}, {50, 0x01E, 1}};
            seed->macros.push_back(macro);
        }
        // The profile is saved in the test's folder and then restored through the bus, with false
        // as the second argument. That way the macros reach the keyboard via the program, and the
        // call must be answered with a reply rather than an error.
        const QString path = QString::fromStdString(env.dir().file("seed.tpf"));
        return SaveWorkingProfile(*seed, path.toStdString()) &&
               call(QStringLiteral("Restore"), {path, false}).type() == QDBusMessage::ReplyMessage;
    }
    // Gives the absolute path of a file in the test's folder. Bus methods refuse relative paths,
    // as the Capture and SaveSnapshot rows of badArgumentsSendNothing show.
    QString file(const char* name) const { return QString::fromStdString(env.dir().file(name)); }
};

}  // namespace

// Each test slot builds its own Session, so every test starts with a fresh virtual keyboard,
// program and folder. The _data slots feed the table-driven tests row by row.
class TestDbus : public QObject {
    Q_OBJECT
  private slots:
    void methodsChangeTheKeyboard_data();
    void methodsChangeTheKeyboard();
    void badArgumentsSendNothing_data();
    void badArgumentsSendNothing();
    void callAtTheStartFindsTheKeyboardRead();
    void keyboardEventsAreSignalled();
    void callsRightAfterAPlugAreAnsweredOnceTheKeyboardIsBack();
    void keyboardsOwnSwitchDuringACallIsFollowed();
    void monitorPrintsTheKeyboardsOwnSwitch();
    void focusedApplicationSwitchesByTheRules();
    void toolGivesTheSameOutputThroughTheProgram_data();
    void toolGivesTheSameOutputThroughTheProgram();
    void introspectionMatchesTheInterfaceFile();
    void manyCallsWhileTheKeyboardIsReloaded();
    void hundredCallsWhileASlowKeyboardIsReloaded();
    void unplugDuringAReReadLeavesCallsAnswered();
    void reReadLeavesAnotherClientsColoursAlone();
    void snapshotAndHistoryGiveBackTheKeyboard();
};

// Arguments beginning with '@' name files in the test's folder; the test turns them into absolute
// paths before calling. readBack lists arguments for a --direct tool run, and each line in
// expected must appear somewhere in that run's output.
void TestDbus::methodsChangeTheKeyboard_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("written");           // a command the call must send
    QTest::addColumn<QStringList>("readBack");  // tessera-cli --direct, after the call
    QTest::addColumn<QStringList>("expected");  // ... prints these lines
    QTest::addColumn<QString>("signal");
    // Key-map chunks read: one read of the three layers (seven chunks each) is the command's
    // own, for the history entry it keeps or for a capture; -1 for calls after which the
    // window reads the key maps again.
    QTest::addColumn<int>("keyMapReads");
    // Profile 0's lighting set through the bus before the call (none when empty).
    QTest::addColumn<QVariantMap>("lightingFirst");

    // SetActiveProfile 2 writes the information block. The row expects no key-map reads at all,
    // since switching the profile leaves the key maps the window holds valid.
    QTest::newRow("SetActiveProfile")
        << "SetActiveProfile" << QVariantList{2} << int(Command::WriteInfo)
        << QStringList{"profile"} << QStringList{"active-profile: 2"} << "ActiveProfileChanged 2"
        << 0 << QVariantMap{};
    // 21 reads are one pass over three layers of seven chunks each (3 × 7). It is the read the
    // lighting change makes for its own history entry.
    QTest::newRow("SetLighting") << "SetLighting"
                                 << QVariantList{1, QVariantMap{{"brightness", 1},
                                                                {"color", "00ff00"},
                                                                {"direction", "left"}}}
                                 << int(Command::WriteParam)
                                 << QStringList{"--profile", "1", "lighting"}
                                 << QStringList{"brightness: 1", "color: 00ff00", "direction: left"}
                                 << "LightingChanged 1" << 21 << QVariantMap{};
    QTest::newRow("SetReportRate")
        << "SetReportRate" << QVariantList{0, 2} << int(Command::WriteParam)
        << QStringList{"lighting"} << QStringList{"report-rate: 2"} << "LightingChanged 0" << 21
        << QVariantMap{};
    // The first argument, 2, is the profile the signal carries. Nothing is read back, so readBack
    // and expected stay empty.
    QTest::newRow("LoadUserMode") << "LoadUserMode" << QVariantList{2, 3}
                                  << int(Command::WriteColors) << QStringList{} << QStringList{}
                                  << "LightingChanged 2" << 21 << QVariantMap{};
    // Profile 0 is first given effect 20 through lightingFirst. That setup runs before the signal
    // log exists and before the trace is cleared.
    QTest::newRow("PaintKey") << "PaintKey" << QVariantList{0, "A", "ff0000"}
                              << int(Command::WriteColors) << QStringList{} << QStringList{}
                              << "LightingChanged 0" << 21 << QVariantMap{{"effect", 20}};
    // The action list is passed exactly as given, "4" included. -1 turns off the read count
    // because the window reads the key maps again after an assignment.
    QTest::newRow("AssignKey") << "AssignKey"
                               << QVariantList{0, "A", QStringList{"macro", "Combo", "4"}}
                               << int(Command::WriteKeymap) << QStringList{"profiles"}
                               << QStringList{"  A: macro 2 \"Combo\""} << "AssignmentsChanged 0"
                               << -1 << QVariantMap{};
    // Removing Swap leaves only Combo, hence "macros: 1 ". The -1 again lets the window re-read
    // the key maps.
    QTest::newRow("RemoveMacro") << "RemoveMacro" << QVariantList{"Swap"}
                                 << int(Command::WriteMacro) << QStringList{"macros"}
                                 << QStringList{"macros: 1 "} << "AssignmentsChanged 2" << -1
                                 << QVariantMap{};
    // Capture sends no write, so the command that must appear is ReadKeymap. Its 21 reads are the
    // capture's own pass, and check run on the written file must say valid. No signal is expected.
    QTest::newRow("Capture") << "Capture" << QVariantList{"@captured.tpf"}
                             << int(Command::ReadKeymap) << QStringList{"check", "@captured.tpf"}
                             << QStringList{"valid"} << "" << 21 << QVariantMap{};
}

void TestDbus::methodsChangeTheKeyboard() {
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(int, written);
    QFETCH(QStringList, readBack);
    QFETCH(QStringList, expected);
    QFETCH(QString, signal);
    QFETCH(int, keyMapReads);
    QFETCH(QVariantMap, lightingFirst);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.seedMacros());
    // This runs before the SignalLog exists and before the trace is cleared, so neither its
    // traffic nor its signal counts against the row.
    if (!lightingFirst.isEmpty()) {
        QCOMPARE(call(QStringLiteral("SetLighting"), {0, lightingFirst}).type(),
                 QDBusMessage::ReplyMessage);
    }
    // Turns "@name" into the absolute path of name in the test's folder and leaves every other
    // value as it is. For example, "@captured.tpf" becomes the full path of captured.tpf there.
    const auto place = [&s](QVariant v) {
        const QString text = v.toString();
        return text.startsWith('@') ? QVariant(s.file(qPrintable(text.mid(1)))) : v;
    };
    for (QVariant& a : arguments) a = place(a);
    // The readback arguments get the same treatment, so check reads the very file that Capture
    // wrote.
    for (QString& w : readBack) w = place(w).toString();
    // Created after seeding and after lightingFirst, so it sees only signals caused by the call
    // under test. The trace is cleared next for the same reason.
    SignalLog log;
    s.vkbd->clearTrace();

    const QDBusMessage reply = call(method, arguments);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // Only the presence of the command is checked; the call may send other requests as well.
    QVERIFY(hasRequest(s.vkbd->trace(), Command(written)));
    if (keyMapReads >= 0) {
        // The window does not read again what it holds and the call could not change.
        int reads = 0;
        // Counts ReadKeymap requests chunk by chunk. For example, the SetLighting row must see
        // exactly 21, and the SetActiveProfile row none.
        for (const TraceLine& line : s.vkbd->trace()) {
            if (line.kind == '>' && line.command() == int(Command::ReadKeymap)) ++reads;
        }
        QCOMPARE(reads, keyMapReads);
    }
    // Signals arrive asynchronously, so QTRY polls until the line shows up. On failure it prints
    // every line that did arrive.
    if (!signal.isEmpty())
        QTRY_VERIFY2(log.lines.contains(signal), qPrintable(log.lines.join(',')));
    // No QTRY here: the property must already read 2 at the moment the reply has come.
    if (method == "SetActiveProfile") {
        // The window has read the keyboard again before the answer.
        QCOMPARE(busProperty(QStringLiteral("ActiveProfile")).toInt(), 2);
    }
    // --direct makes the tool read the keyboard itself rather than ask the program, so these lines
    // show what the keyboard actually holds.
    if (!readBack.isEmpty()) {
        readBack.prepend(QStringLiteral("--direct"));
        const CtlResult back = cli(readBack);
        QCOMPARE(back.exitCode, 0);
        for (const QString& line : expected) {
            QVERIFY2(back.output.find(line.toStdString()) != std::string::npos,
                     back.output.c_str());
        }
    }
    // The program must still be running after the call, not merely have answered it.
    QVERIFY(s.program.running());
}

// reads marks the rows where only the keyboard can decide, such as an effect it may not offer or a
// macro it may not hold. There the program may read first, but it must still send no write.
void TestDbus::badArgumentsSendNothing_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reads");  // the keyboard is read before the refusal

    const QString invalid = QStringLiteral("InvalidArgument");
    // Profiles run 0..2, so 3 is refused without anything being sent.
    QTest::newRow("SetActiveProfile 3") << "SetActiveProfile" << QVariantList{3} << invalid
                                        << "N: \"3\" is not a number 0..2" << false;
    QTest::newRow("GetLighting profile 5") << "GetLighting" << QVariantList{5} << invalid
                                           << "--profile: \"5\" is not a number 0..2" << false;
    QTest::newRow("SetLighting unknown setting")
        << "SetLighting" << QVariantList{0, QVariantMap{{"glow", 1}}} << invalid
        << "\"glow\" is not a lighting setting" << false;
    // A map with one valid and one invalid setting is refused as a whole. No request goes out, and
    // the message names the bad colour.
    QTest::newRow("SetLighting one bad of two")
        << "SetLighting" << QVariantList{0, QVariantMap{{"brightness", 2}, {"color", "zz0000"}}}
        << invalid << "\"zz0000\" is not a colour RRGGBB" << false;
    // This row expects "Failed" rather than InvalidArgument: 99 is a well-formed number, and only
    // the keyboard's list of effects rules it out. Reads are allowed here, but no write.
    QTest::newRow("SetLighting effect not offered")
        << "SetLighting" << QVariantList{0, QVariantMap{{"effect", 99}}} << "Failed"
        << "the keyboard does not offer effect 99" << true;
    QTest::newRow("SetReportRate 4") << "SetReportRate" << QVariantList{0, 4} << invalid
                                     << "N: \"4\" is not a number 0..3" << false;
    QTest::newRow("LoadUserMode 10") << "LoadUserMode" << QVariantList{0, 10} << invalid
                                     << "M: \"10\" is not a number 0..9" << false;
    QTest::newRow("PaintKey bad colour")
        << "PaintKey" << QVariantList{0, "A", "12345"} << invalid << "is not a colour" << false;
    QTest::newRow("PaintKey unknown key")
        << "PaintKey" << QVariantList{0, "Nope", "ff0000"} << invalid
        << "KEY: \"Nope\" is not the name of a key" << false;
    QTest::newRow("AssignKey bad action") << "AssignKey" << QVariantList{0, "A", QStringList{"fly"}}
                                          << invalid << "ACTION: \"fly\" is not an action" << false;
    QTest::newRow("AssignKey no action") << "AssignKey" << QVariantList{0, "A", QStringList{}}
                                         << invalid << "ACTION is required" << false;
    // Likewise, whether a macro by this name exists is known only after reading the keyboard.
    QTest::newRow("RemoveMacro missing") << "RemoveMacro" << QVariantList{"Missing"} << "Failed"
                                         << "the keyboard holds no macro" << true;
    QTest::newRow("Capture relative path")
        << "Capture" << QVariantList{"relative.tpf"} << invalid << "give the whole path" << false;
    // Restore fails on the missing file without any request. The message only has to contain the
    // path.
    QTest::newRow("Restore missing file")
        << "Restore" << QVariantList{"/nonexistent/profile.tpf", false} << "Failed"
        << "/nonexistent/profile.tpf" << false;
    QTest::newRow("SetFocusedApplication no app id")
        << "SetFocusedApplication" << QVariantList{"", "xmessage"} << invalid
        << "APP-ID is required" << false;
    QTest::newRow("SaveSnapshot relative path") << "SaveSnapshot" << QVariantList{"state.json"}
                                                << invalid << "give the whole path" << false;
    QTest::newRow("LoadSnapshot missing file")
        << "LoadSnapshot" << QVariantList{"/nonexistent/state.json", false} << "Failed"
        << "/nonexistent/state.json" << false;
    // History numbers start at 1, so 0 is an argument error. 99 is a valid number with no entry
    // behind it, so it is Failed.
    QTest::newRow("RevertHistory 0")
        << "RevertHistory" << QVariantList{0} << invalid << "N: Value 0 not in range" << false;
    QTest::newRow("RevertHistory beyond the history")
        << "RevertHistory" << QVariantList{99} << "Failed"
        << "the history has no entry 99" << false;
    // For this row the test unplugs the keyboard before making the call.
    QTest::newRow("no keyboard") << "SetActiveProfile" << QVariantList{1} << "NoKeyboard"
                                 << "no keyboard found: connect the keyboard and try again"
                                 << false;
}

void TestDbus::badArgumentsSendNothing() {
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, message);
    QFETCH(bool, reads);
    Session s;
    QVERIFY(s.start());
    // Unplugging and waiting until Connected reads false makes the call meet the program's
    // no-keyboard state, rather than race the unplug.
    if (error == "NoKeyboard") {
        QCOMPARE(s.vkbd->ctl({"unplug"}).exitCode, 0);
        QTRY_VERIFY(!busProperty(QStringLiteral("Connected")).toBool());
    }
    // Cleared after the unplug, so only the traffic of the call itself is counted.
    s.vkbd->clearTrace();

    const QDBusMessage reply = call(method, arguments);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    // The error name is the bus name, then ".Error.", then the row's suffix, for example
    // org.tessera.Tessera1.Error.InvalidArgument.
    QCOMPARE(reply.errorName(), "org.tessera.Tessera1.Error." + error);
    QVERIFY2(reply.errorMessage().contains(message), qPrintable(reply.errorMessage()));
    // A bus error carries the bare message, without the "tessera-cli" prefix the tool prints
    // before its own failures.
    QVERIFY2(!reply.errorMessage().startsWith("tessera-cli"), qPrintable(reply.errorMessage()));
    // With reads false every request counts; with reads true only writes count. Either way the
    // count must be zero.
    QCOMPARE(requests(s.vkbd->trace(), reads), 0);
    QVERIFY(s.program.running());
}

void TestDbus::callAtTheStartFindsTheKeyboardRead() {
    // A slow keyboard: the program takes a while to read it at its start.
    IsolatedEnvironment env;
    // Each report from this keyboard is delayed by 5 ms, which makes the start-up read last long
    // enough for the call below to arrive during it.
    VkbdOptions slow;
    slow.latencyMs = 5;
    VkbdProcess vkbd(env.root(), slow);
    QVERIFY(vkbd.running());
    TesseraRun program;
    // Unlike Session::start, nothing waits for the socket or the lighting read. Only the bus name
    // is awaited, for up to 20 seconds.
    QVERIFY(program.start({QStringLiteral("/Start")}));
    QVERIFY(QTest::qWaitFor([] { return bus().interface()->isServiceRegistered(kName).value(); },
                            20000));
    // The call has to wait for the start-up read to finish. Element 0 of the reply is the exit
    // code and element 1 the output; element 2 is printed only if the check fails.
    const QDBusMessage reply = call(QStringLiteral("RunCommand"), {QStringList{"info"}});
    QCOMPARE(reply.arguments().value(0).toInt(), 0);
    QVERIFY2(reply.arguments().value(1).toString().startsWith("firmware: 0x0105\n"),
             qPrintable(reply.arguments().value(2).toString()));
}

void TestDbus::keyboardEventsAreSignalled() {
    Session s;
    QVERIFY(s.start());
    SignalLog log;
    // The unplug must produce KeyboardRemoved and leave Connected false.
    QCOMPARE(s.vkbd->ctl({"unplug"}).exitCode, 0);
    QTRY_VERIFY2(log.lines.contains("KeyboardRemoved"), qPrintable(log.lines.join(',')));
    QCOMPARE(busProperty(QStringLiteral("Connected")).toBool(), false);

    // After the plug, Connected is polled until it is true. The properties read next must then
    // hold the keyboard's values: firmware 0x0105, a macro capacity of 4096 and an effect list
    // that includes 20.
    QCOMPARE(s.vkbd->ctl({"plug"}).exitCode, 0);
    QTRY_VERIFY(log.lines.contains("KeyboardAdded"));
    QTRY_COMPARE(busProperty(QStringLiteral("Connected")).toBool(), true);
    QCOMPARE(busProperty(QStringLiteral("Firmware")).toUInt(), 0x0105u);
    QCOMPARE(busProperty(QStringLiteral("MacroCapacity")).toUInt(), 4096u);
    // Effects arrives as a QDBusArgument holding an array of ints, which qdbus_cast demarshals
    // into QList<int>.
    const auto effects = busProperty(QStringLiteral("Effects")).value<QDBusArgument>();
    QVERIFY(qdbus_cast<QList<int>>(effects).contains(20));

    // The keyboard's own profile key: it reports a lighting change, and the program follows.
    log.lines.clear();
    // The virtual keyboard's active profile is set to 1, then consumer report 0401, the profile
    // key named above, is sent. The program must re-read the keyboard and report profile 1.
    QCOMPARE(s.vkbd->ctl({"info", "active", "1"}).exitCode, 0);
    QCOMPARE(s.vkbd->ctl({"consumer", "0401"}).exitCode, 0);
    QTRY_VERIFY2(log.lines.contains("ActiveProfileChanged 1"), qPrintable(log.lines.join(',')));
    QCOMPARE(busProperty(QStringLiteral("ActiveProfile")).toInt(), 1);
}

void TestDbus::callsRightAfterAPlugAreAnsweredOnceTheKeyboardIsBack() {
    Session s;
    QVERIFY(s.start());
    QCOMPARE(s.vkbd->ctl({"latency", "32"}).exitCode, 0);  // hex: 50 ms a report
    QCOMPARE(s.vkbd->ctl({"unplug"}).exitCode, 0);
    QTRY_VERIFY(!busProperty(QStringLiteral("Connected")).toBool());
    // Cleared while the keyboard is unplugged, so any ReadKeymap in the trace can only come from
    // the program's reading after the plug.
    s.vkbd->clearTrace();
    QCOMPARE(s.vkbd->ctl({"plug"}).exitCode, 0);
    // Calls back to back, as a script makes them, without waiting for the program. Those made
    // before it has begun reading the keyboard's key maps again may find no keyboard; from
    // then on a call waits for that reading and is answered from the keyboard.
    const QStringList commands[] = {{"info"}, {"profile"}, {"--profile", "1", "lighting"}};
    // Loops until one call succeeds, at most 2000 tries, cycling through the three commands by i %
    // 3.
    bool answered = false;
    for (int i = 0; !answered && i < 2000; ++i) {
        // Sampled before the call. If the reading had already begun, a no-keyboard answer would
        // break the rule stated above.
        const bool reading = hasRequest(s.vkbd->trace(), Command::ReadKeymap);
        const CtlResult result = cli(commands[i % 3]);
        const QByteArray what = commands[i % 3].join(' ').toUtf8() + ": " + result.output.c_str();
        answered = result.exitCode == 0;
        if (answered) continue;
        // A failure must be exit code 1 with the no-keyboard message, and is allowed only while no
        // ReadKeymap has been seen.
        QVERIFY2(
            result.exitCode == 1 && result.output.find("no keyboard found") != std::string::npos,
            what.constData());
        QVERIFY2(!reading, what.constData());
    }
    QVERIFY(answered);
    QVERIFY(s.program.running());
}

void TestDbus::keyboardsOwnSwitchDuringACallIsFollowed() {
    Session s;
    QVERIFY(s.start());
    QCOMPARE(s.vkbd->ctl({"latency", "32"}).exitCode, 0);  // hex: 50 ms a report
    SignalLog log;
    s.vkbd->clearTrace();
    // A call that reads every key map: a while at this pace.
    QDBusMessage capture =
        QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("Capture"));
    // The capture file is absolute, in the test's folder.
    capture << s.file("during.tpf");
    // Sent without waiting, so that the keyboard's own switch below happens while the capture is
    // reading key maps.
    QDBusPendingCall pending = bus().asyncCall(capture, 120000);
    // Waits, for up to 20 seconds, until the first ReadKeymap request shows the capture is under
    // way.
    QVERIFY(s.vkbd->waitForTrace(
        [](const std::vector<TraceLine>& lines) { return hasRequest(lines, Command::ReadKeymap); },
        std::chrono::seconds(20)));
    // Meanwhile the keyboard's own profile key: it reports a lighting change.
    QCOMPARE(s.vkbd->ctl({"info", "active", "1"}).exitCode, 0);
    QCOMPARE(s.vkbd->ctl({"consumer", "0401"}).exitCode, 0);
    // The capture must still succeed even though the switch came in the middle of it.
    pending.waitForFinished();
    QCOMPARE(pending.reply().type(), QDBusMessage::ReplyMessage);
    // The switch must not be lost: the signal, the property and the tool going through the program
    // must all report profile 1.
    QTRY_VERIFY2(log.lines.contains("ActiveProfileChanged 1"), qPrintable(log.lines.join(',')));
    QCOMPARE(busProperty(QStringLiteral("ActiveProfile")).toInt(), 1);
    const CtlResult profile = cli({"profile"});
    QVERIFY2(profile.output.find("active-profile: 1") != std::string::npos, profile.output.c_str());
}

void TestDbus::monitorPrintsTheKeyboardsOwnSwitch() {
    Session s;
    QVERIFY(s.start());
    // Runs the monitor twice, first as text and then with --json, switching to a different profile
    // each time: 1 for text, 2 for JSON. That way the second run cannot match anything left over
    // from the first.
    for (const bool json : {false, true}) {
        QProcess monitor;
        QStringList arguments{QStringLiteral("monitor")};
        if (json) arguments << QStringLiteral("--json");
        monitor.start(QString::fromStdString(programFolder() + "/tessera-cli"), arguments);
        // It says on stderr once it listens.
        QByteArray said;
        // Accumulates stderr across polls, since each readAllStandardError returns only what has
        // arrived since the last read.
        QTRY_VERIFY2((said += monitor.readAllStandardError()).contains("listening"), said.data());
        const QString profile = json ? QStringLiteral("2") : QStringLiteral("1");
        QCOMPARE(s.vkbd->ctl({"info", "active", profile.toStdString()}).exitCode, 0);
        QCOMPARE(s.vkbd->ctl({"consumer", "0401"}).exitCode, 0);
        const QByteArray line =
            json ? R"({"signal":"ActiveProfileChanged","profile":2})" : "ActiveProfileChanged 1";
        QByteArray out;
        // Matches a whole line including its newline, for example "ActiveProfileChanged 1\n", so a
        // longer line that merely starts the same way does not count.
        QTRY_VERIFY2((out += monitor.readAllStandardOutput()).contains(line + '\n'), out.data());
        // terminate sends SIGTERM on Unix; waitForFinished then waits for up to its default 30
        // seconds.
        monitor.terminate();
        QVERIFY(monitor.waitForFinished());
    }
}

void TestDbus::focusedApplicationSwitchesByTheRules() {
    // As a desktop's helper script tells the program which application is in front.
    const QString busctl = QStandardPaths::findExecutable(QStringLiteral("busctl"));
    // Skipped rather than failed on a machine without busctl.
    if (busctl.isEmpty()) QSKIP("busctl is not installed");
    Session s;
    // The rule is added through the tool before the program starts, so the program begins with it
    // in place. The checks below show that xmessage in front means profile 2.
    const CtlResult added = cli({"rules", "add", "xmessage", "2"});
    QVERIFY2(added.exitCode == 0, added.output.c_str());
    QVERIFY(s.start());
    s.vkbd->clearTrace();
    // busctl sends the call with signature ss, as a script outside Qt would, and its exit code and
    // output are checked like the tool's.
    const CtlResult called = runProgram(
        {busctl.toStdString(), "--user", "call", kName.toStdString(), kPath.toStdString(),
         kInterface.toStdString(), "SetFocusedApplication", "ss", "xmessage", ""});
    QVERIFY2(called.exitCode == 0, called.output.c_str());
    // Once focus has settled: the information block, with profile 2, and nothing else.
    QTRY_COMPARE(busProperty(QStringLiteral("ActiveProfile")).toInt(), 2);
    constexpr std::size_t kInfoProfileByte = 8 + 10;  // payload from byte 8; byte 10 of the block
    // One entry per write: the profile byte of an information write, or -1 for any other write.
    // The expected {2} therefore means exactly one write, an information block choosing profile 2.
    std::vector<int> profiles;
    for (const TraceLine& line : s.vkbd->trace()) {
        if (isWrite(line))
            profiles.push_back(
                line.command() == int(Command::WriteInfo) ? line.bytes.at(kInfoProfileByte) : -1);
    }
    QCOMPARE(profiles, std::vector<int>{2});
}

void TestDbus::toolGivesTheSameOutputThroughTheProgram_data() {
    QTest::addColumn<QStringList>("setup");  // run --direct before each of the two runs
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("opens");  // the command opens the keyboard (not refused before)

    // Rows without setup read the keyboard as it was after the session started.
    QTest::newRow("info") << QStringList{} << QStringList{"info"} << true;
    QTest::newRow("info --json") << QStringList{} << QStringList{"info", "--json"} << true;
    QTest::newRow("profile") << QStringList{} << QStringList{"profile"} << true;
    QTest::newRow("profile 1 --json")
        << QStringList{"profile", "0"} << QStringList{"profile", "1", "--json"} << true;
    QTest::newRow("lighting") << QStringList{} << QStringList{"--profile", "2", "lighting"} << true;
    QTest::newRow("lighting --json") << QStringList{} << QStringList{"lighting", "--json"} << true;
    QTest::newRow("lighting brightness 3") << QStringList{"lighting", "brightness", "0"}
                                           << QStringList{"lighting", "brightness", "3"} << true;
    // Setting the brightness to the value it already has must print the same through both paths.
    QTest::newRow("lighting brightness already set")
        << QStringList{"lighting", "brightness", "3"} << QStringList{"lighting", "brightness", "3"}
        << true;
    // Refusals are compared too: effect 99, the Missing macro, the unknown key and the missing
    // file must each fail alike through both paths.
    QTest::newRow("lighting effect 99")
        << QStringList{} << QStringList{"lighting", "effect", "99"} << true;
    QTest::newRow("report-rate 1")
        << QStringList{"report-rate", "0"} << QStringList{"report-rate", "1"} << true;
    QTest::newRow("user-mode 2") << QStringList{} << QStringList{"user-mode", "2"} << true;
    QTest::newRow("paint outside effect 20")
        << QStringList{"lighting", "effect", "1"} << QStringList{"paint", "A", "ff0000"} << true;
    QTest::newRow("key A key B") << QStringList{"key", "A", "default"}
                                 << QStringList{"key", "A", "key", "B"} << true;
    // opens is false: the key name is refused before the direct run opens the keyboard, so that
    // run sends no ReadDefaultKeymap either.
    QTest::newRow("key Nope") << QStringList{} << QStringList{"key", "Nope", "default"} << false;
    QTest::newRow("macros") << QStringList{} << QStringList{"macros"} << true;
    QTest::newRow("macros remove Missing")
        << QStringList{} << QStringList{"macros", "remove", "Missing"} << true;
    QTest::newRow("profiles") << QStringList{} << QStringList{"--profile", "1", "profiles"} << true;
    // A relative FILE. The test removes the copy written by the program-backed run before the
    // direct run captures.
    QTest::newRow("capture relative FILE")
        << QStringList{} << QStringList{"capture", "bus-capture.tpf"} << true;
    QTest::newRow("restore missing FILE")
        << QStringList{} << QStringList{"restore", "missing.tpf"} << false;
}

void TestDbus::toolGivesTheSameOutputThroughTheProgram() {
    QFETCH(QStringList, setup);
    QFETCH(QStringList, command);
    QFETCH(bool, opens);
    Session s;
    QVERIFY(s.start());
    // Relative files land in the test's folder in both runs.
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(s.env.root())));

    // runs[0] goes through the program and runs[1] uses --direct. The setup, if any, runs before
    // each of them, so both start from the same keyboard state.
    CtlResult runs[2];
    for (int i = 0; i < 2; ++i) {
        const bool direct = i == 1;
        if (!setup.isEmpty()) {
            const CtlResult prepared = cli(QStringList{"--direct"} + setup);
            QVERIFY2(prepared.exitCode == 0, prepared.output.c_str());
        }
        s.vkbd->clearTrace();
        runs[i] = cli(direct ? QStringList{"--direct"} + command : command);
        // Only a run of its own opens the keyboard and reads its default layer.
        QCOMPARE(hasRequest(s.vkbd->trace(), Command::ReadDefaultKeymap), direct && opens);
        // The program, in a folder of its own, writes a relative FILE where the tool runs.
        if (!direct && command.first() == "capture") {
            // Removed so the direct run meets the same folder the first run did.
            QVERIFY(QFile::remove(command.last()));
        }
    }
    QDir::setCurrent(here);
    // The exit codes must match before the outputs are compared.
    QCOMPARE(runs[0].exitCode, runs[1].exitCode);
    // Standard output and error come through one pipe here, and how they interleave depends
    // on buffering, not on the tool: the same lines, in either order.
    QStringList lines[2];
    for (int i = 0; i < 2; ++i) {
        // Both outputs are split into lines and sorted, so what is compared is the set of lines
        // with their repeats, not their order.
        lines[i] = QString::fromStdString(runs[i].output).split('\n');
        lines[i].sort();
    }
    QCOMPARE(lines[0], lines[1]);
}

void TestDbus::introspectionMatchesTheInterfaceFile() {
    Session s;
    QVERIFY(s.start());
    QDBusMessage message = QDBusMessage::createMethodCall(
        kName, kPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    const QDBusMessage reply = bus().call(message);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // The interface's element, without comments and blanks between the tags.
    const auto element = [](QString xml) {
        // Non-greedy matching across lines removes each comment on its own; a greedy match would
        // also drop everything between the first comment and the last.
        xml.remove(QRegularExpression(QStringLiteral("<!--.*?-->"),
                                      QRegularExpression::DotMatchesEverythingOption));
        // Picks out the Keyboard interface element alone, since the live reply also describes the
        // standard interfaces Qt adds.
        const QRegularExpression interface(
            QStringLiteral(R"(<interface name="org\.tessera\.Tessera1\.Keyboard">.*?</interface>)"),
            QRegularExpression::DotMatchesEverythingOption);
        // captured(0) is empty when the element is missing, which is why live is checked for being
        // non-empty. Whitespace between tags collapses, so the two sides may be indented
        // differently.
        return interface.match(xml).captured(0).replace(
            QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    };
    // TESSERA_SOURCE_DIR is a string macro glued to the relative path at compile time.
    QFile file(
        QStringLiteral(TESSERA_SOURCE_DIR "/packaging/dbus/org.tessera.Tessera1.Keyboard.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString live = element(reply.arguments().value(0).toString());
    QVERIFY(!live.isEmpty());
    QCOMPARE(element(QString::fromUtf8(file.readAll())), live);
}

void TestDbus::manyCallsWhileTheKeyboardIsReloaded() {
    Session s;
    QVERIFY(s.start());
    // One millisecond a report, reading 1 as hex like the 32 used elsewhere.
    QCOMPARE(s.vkbd->ctl({"latency", "1"}).exitCode, 0);
    // Three scripts each set the brightness of a profile of their own, a fourth reads the
    // information; meanwhile the keyboard switches its profile by itself and another tool
    // switches it directly, and the program reads the keyboard again each time. Every call
    // succeeds, or fails with the tool's message; what each reported last is what the
    // keyboard holds.
    constexpr int kCalls = 25;
    // Each thread touches only its own Script, and the main thread reads the scripts only after
    // every thread is joined.
    struct Script {
        std::vector<CtlResult> results;
        // Stays -1 until a brightness call succeeds, then holds the value of the latest successful
        // one.
        int lastReported = -1;
    };
    Script scripts[4];
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back([&scripts, &calls, p] {
            for (int i = 0; i < kCalls; ++i) {
                // Each thread cycles the brightness through 0..4 with its own offset. For example,
                // p = 1 and i = 4 give (12 + 1) % 5 = 3.
                const int value = (i * 3 + p) % 5;
                const CtlResult result = p == 3 ? cli({"info"})
                                                : cli({"--profile", QString::number(p), "lighting",
                                                       "brightness", QString::number(value)});
                // Only successful brightness calls update lastReported; thread 3 runs info and
                // reports nothing.
                if (p < 3 && result.exitCode == 0) scripts[p].lastReported = value;
                scripts[p].results.push_back(result);
                // Counted whether the call succeeded or not, so the main thread's thresholds are
                // reached either way.
                ++calls;
            }
        });
    }
    // The results of both waits and both switches are stored and checked only after the join, so
    // every thread is joined before any check can return from the test.
    const bool reachedA = QTest::qWaitFor([&] { return calls.load() >= 30; }, 120000);
    const bool switchedOnKeyboard = s.vkbd->ctl({"info", "active", "1"}).exitCode == 0 &&
                                    s.vkbd->ctl({"consumer", "0401"}).exitCode == 0;
    const bool reachedB = QTest::qWaitFor([&] { return calls.load() >= 50; }, 120000);
    const CtlResult switchedDirectly = cli({"--direct", "profile", "2"});
    for (std::thread& thread : threads) thread.join();
    QVERIFY(reachedA && reachedB && switchedOnKeyboard);
    QCOMPARE(switchedDirectly.exitCode, 0);

    for (int p = 0; p < 4; ++p) {
        for (const CtlResult& result : scripts[p].results) {
            // Acceptable means exit 0, or exit 1 with output starting with "tessera-cli: "; rfind
            // at position 0 is a prefix test.
            const bool clean =
                result.exitCode == 0 ||
                (result.exitCode == 1 && result.output.rfind("tessera-cli: ", 0) == 0);
            QVERIFY2(clean, result.output.c_str());
        }
        // Skips the info thread and any thread whose brightness calls all failed.
        if (p == 3 || scripts[p].lastReported < 0) continue;
        // Read with --direct, so the brightness is checked against the keyboard rather than the
        // program's copy.
        const CtlResult now = cli({"--direct", "--profile", QString::number(p), "lighting"});
        const std::string line = "brightness: " + std::to_string(scripts[p].lastReported) + "\n";
        QVERIFY2(now.output.find(line) != std::string::npos, now.output.c_str());
    }
    QVERIFY(s.program.running());
}

void TestDbus::hundredCallsWhileASlowKeyboardIsReloaded() {
    // Runs only when TESSERA_SLOW_BUS_TEST is set to a non-empty value.
    if (qEnvironmentVariableIsEmpty("TESSERA_SLOW_BUS_TEST")) {
        QSKIP("minutes at 50 ms a report: ctest runs it as a test of its own");
    }
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.seedMacros());
    // The default layer is dumped before the latency slows things down; it is used only to find
    // where key A sits.
    const std::vector<std::uint8_t> defaults =
        dumpBlock(s.vkbd->ctl({"dump", "default"}).output, "default layer");
    QCOMPARE(s.vkbd->ctl({"latency", "32"}).exitCode, 0);  // hex: 50 ms a report
    // One call after another, as scripts make them; twice in every twenty the keyboard is
    // away. After it is plugged in again, the call is repeated back to back while it finds no
    // keyboard, without waiting for the program: once the program reads the keyboard's key
    // maps again, a call waits for that and finds it. Each call succeeds, or fails with the
    // tool's message and changes nothing; what a call reports is what the keyboard then holds.
    const char* const keys[] = {"B", "C", "D", "E", "F"};
    // These codes pair index by index with the names in keys, so keys[k] and codes[k] are the same
    // key. 0x01E is the code looked up for A just below.
    const KeyCode codes[] = {0x030, 0x02E, 0x020, 0x012, 0x021};
    // The position of A's entry in the layer. Each entry takes three bytes, so its bytes begin at
    // position × 3.
    const int positionOfA = positionOf(defaults, 0x01E);
    QVERIFY(positionOfA >= 0);
    // True from a plug until the first successful call. While it is true, a no-keyboard failure
    // repeats the same i.
    bool awaitingKeyboard = false;
    // Counts every repeat over the whole run, capped below 2000.
    int repeats = 0;
    for (int i = 0; i < 100; ++i) {
        // In each block of 20 calls the keyboard is unplugged before call 5 and plugged before
        // call 7, for example calls 25 and 27.
        if (i % 20 == 5) QCOMPARE(s.vkbd->ctl({"unplug"}).exitCode, 0);
        // The awaitingKeyboard check keeps a repeat, which steps i back to 7, from plugging the
        // keyboard in a second time.
        if (i % 20 == 7 && !awaitingKeyboard) {
            s.vkbd->clearTrace();
            QCOMPARE(s.vkbd->ctl({"plug"}).exitCode, 0);
            awaitingKeyboard = true;
        }
        // As in callsRightAfterAPlug, a no-keyboard failure is allowed only before any ReadKeymap
        // follows the plug.
        const bool reading = awaitingKeyboard && hasRequest(s.vkbd->trace(), Command::ReadKeymap);
        const std::string before = s.vkbd->ctl({"dump", "all"}).output;
        // For example, i = 12 gives profile (1 + 12) % 3 = 1 and brightness (12 / 3) % 5 = 4.
        const int profile = (i / 10 + i) % 3;
        const int brightness = (i / 3) % 5;
        // The call at position 6 of each ten is a key assignment (3) in even decades and a macros
        // listing (4) in odd ones: i = 6 gives 3 and i = 16 gives 4. Every other call takes (i %
        // 10) % 3, so i = 9 gives 0, info.
        const int kind = i % 10 == 6 ? 3 + (i / 10) % 2 : (i % 10) % 3;
        QStringList command;
        switch (kind) {
            case 0:
                command = {"info"};
                break;
            case 1:
                command = {"profile", QString::number(profile)};
                break;
            case 2:
                command = {"--profile", "0", "lighting", "brightness", QString::number(brightness)};
                break;
            case 3:
                // Key A on profile 0 is assigned keys[(i / 20) % 5], a new key every block of 20;
                // for example, i = 46 gives D.
                command = {"--profile", "0", "key", "A", "key", keys[(i / 20) % 5]};
                break;
            default:
                command = {"macros"};
                break;
        }
        const CtlResult result = cli(command);
        const QByteArray what = command.join(' ').toUtf8() + ": " + result.output.c_str();
        // Full dumps are taken just before and just after the call; each area compared below is
        // cut from them.
        const std::string after = s.vkbd->ctl({"dump", "all"}).output;
        // What the keyboard holds, area by area (the colour pages are the program's to send).
        std::vector<std::uint8_t> expected[4];
        std::vector<std::uint8_t> now[4];
        const char* const areas[] = {"info", "params profile 0", "layer 0", "macro"};
        for (int a = 0; a < 4; ++a) {
            expected[a] = dumpBlock(before, areas[a]);
            now[a] = dumpBlock(after, areas[a]);
        }
        // A failure must look like the tool's own error and leave all four areas exactly as they
        // were.
        if (result.exitCode != 0) {
            QVERIFY2(result.exitCode == 1 && result.output.rfind("tessera-cli: ", 0) == 0,
                     what.constData());
            for (int a = 0; a < 4; ++a) QVERIFY2(now[a] == expected[a], what.constData());
            // A no-keyboard failure after a plug repeats the call: i is decremented here and the
            // loop increments it back.
            if (awaitingKeyboard && result.output.find("no keyboard found") != std::string::npos) {
                QVERIFY2(!reading, what.constData());
                QVERIFY(++repeats < 2000);
                --i;  // the same call again
            }
            continue;
        }
        // A success ends the wait that began at the plug.
        awaitingKeyboard = false;
        switch (kind) {
            case 0:
                QVERIFY2(result.output.find("firmware: 0x0105\n") != std::string::npos,
                         what.constData());
                break;
            case 1:
                // Byte 10 of the information block holds the active profile, the same byte the
                // focus test reads at payload offset 8 + 10.
                expected[0].at(10) = static_cast<std::uint8_t>(profile);
                break;
            case 2:
                // Only the brightness field of profile 0's parameters may change.
                expected[1].at(field::kBrightness) = static_cast<std::uint8_t>(brightness);
                break;
            case 3: {
                const LayerEntry entry = layerEntryOfKey(codes[(i / 20) % 5]);
                const auto at = static_cast<std::size_t>(positionOfA) * 3;
                expected[2].at(at) = entry.type;
                expected[2].at(at + 1) = entry.b1;
                expected[2].at(at + 2) = entry.b2;
                expected[3] = now[3];  // the macro stream is written again as it was read
                break;
            }
            default:
                QVERIFY2(result.output.find("macros: 2") != std::string::npos, what.constData());
                break;
        }
        // Every area must now equal its state before the call plus exactly the change the call
        // reported.
        for (int a = 0; a < 4; ++a) QVERIFY2(now[a] == expected[a], what.constData());
    }
    QVERIFY(s.program.running());
}

void TestDbus::unplugDuringAReReadLeavesCallsAnswered() {
    Session s;
    QVERIFY(s.start());
    // The keyboard switches its profile by itself; while the program reads its key maps
    // again, it goes away, and comes back.
    const std::string readKeymap = QString::number(int(Command::ReadKeymap), 16).toStdString();
    // Arms an unplug tied to ReadKeymap, with "2" passed as vkbd takes it, so the keyboard goes
    // away during the program's key-map reading that the switch below triggers.
    QCOMPARE(s.vkbd->ctl({"at", readKeymap, "2", "unplug"}).exitCode, 0);
    QCOMPARE(s.vkbd->ctl({"info", "active", "1"}).exitCode, 0);
    QCOMPARE(s.vkbd->ctl({"consumer", "0401"}).exitCode, 0);
    // Waits until the virtual keyboard reports itself unplugged.
    QTRY_VERIFY(s.vkbd->ctl({"status"}).output.find("plugged: no") != std::string::npos);
    // What could not be read is said in a box that nobody closes here. A call made now waits
    // for the reading to fail, not for the box: it is answered (without a keyboard) within
    // the bus's usual time-out.
    QDBusMessage info =
        QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("RunCommand"));
    info << QStringList{QStringLiteral("info")};
    // Called with the bus's default time-out rather than call()'s two minutes, which is what the
    // comment above requires.
    const QDBusMessage reply = bus().call(info);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    // Plugged back in, the program must reconnect within 20 seconds and then accept a write.
    QCOMPARE(s.vkbd->ctl({"plug"}).exitCode, 0);
    QVERIFY(
        QTest::qWaitFor([] { return busProperty(QStringLiteral("Connected")).toBool(); }, 20000));
    QCOMPARE(call(QStringLiteral("SetActiveProfile"), {2}).type(), QDBusMessage::ReplyMessage);
    QVERIFY(s.program.running());
}

void TestDbus::reReadLeavesAnotherClientsColoursAlone() {
    Session s;
    QVERIFY(s.start());
    // Profile 0's lighting is put on effect 20 before the Fn key is painted.
    const CtlResult effect = cli({"--direct", "lighting", "effect", "20"});
    QVERIFY2(effect.exitCode == 0, effect.output.c_str());
    // Another client, with settings of its own, paints the Fn key; the program is told and
    // reads the keyboard again.
    s.env.set("XDG_CONFIG_HOME", s.env.dir().file("other/config"));
    s.env.set("XDG_DATA_HOME", s.env.dir().file("other/data"));
    const CtlResult painted = cli({"--direct", "paint", "Fn", "123456"});
    s.env.set("XDG_CONFIG_HOME", s.env.configHome());
    s.env.set("XDG_DATA_HOME", s.env.dataHome());
    QVERIFY2(painted.exitCode == 0, painted.output.c_str());
    // A call queues behind the program's reading.
    QCOMPARE(call(QStringLiteral("RunCommand"), {QStringList{"info"}}).arguments().value(0).toInt(),
             0);
    // Colour page 0 as the keyboard holds it after the re-read.
    const std::vector<std::uint8_t> page =
        dumpBlock(s.vkbd->ctl({"dump", "colors"}).output, "colors page 0");
    // The Fn key's three colour bytes sit at offsets 348..350 of page 0, so the page must be
    // longer than 350 bytes before they are copied out.
    constexpr std::size_t kFnSlot = 348;
    QVERIFY(page.size() > kFnSlot + 2);
    QCOMPARE(std::vector<std::uint8_t>(page.begin() + kFnSlot, page.begin() + kFnSlot + 3),
             (std::vector<std::uint8_t>{0x12, 0x34, 0x56}));
}

void TestDbus::snapshotAndHistoryGiveBackTheKeyboard() {
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.seedMacros());
    // Every area a snapshot holds that the keyboard can give back.
    const auto memory = [&s] {
        // Seven blocks: the lighting records of the three profiles, the three layers and the macro
        // area.
        const std::string dump = s.vkbd->ctl({"dump", "all"}).output;
        std::vector<std::vector<std::uint8_t>> areas;
        for (const char* title : {"params profile 0", "params profile 1", "params profile 2",
                                  "layer 0", "layer 1", "layer 2", "macro"}) {
            areas.push_back(dumpBlock(dump, title));
        }
        return areas;
    };
    const auto ok = [](const QDBusMessage& reply) {
        return reply.type() == QDBusMessage::ReplyMessage;
    };
    const QString file = s.file("state-a.json");
    // The snapshot is saved before any change, so it holds state A.
    QVERIFY(ok(call(QStringLiteral("SaveSnapshot"), {file})));
    QVERIFY(QFile::exists(file));
    const auto stateA = memory();

    // Three changes, on profiles 1, 0 and 2, make state B, which must differ from A.
    QVERIFY(ok(call(QStringLiteral("SetLighting"), {1, QVariantMap{{"brightness", 0}}})));
    QVERIFY(ok(call(QStringLiteral("AssignKey"), {0, "A", QStringList{"key", "B"}})));
    QVERIFY(ok(call(QStringLiteral("SetReportRate"), {2, 3})));
    const auto stateB = memory();
    QVERIFY(stateB != stateA);

    SignalLog log;
    // The load must report each area it wrote back, including the macro area, profile 0's key map
    // and profile 2's lighting record.
    const QDBusMessage loaded = call(QStringLiteral("LoadSnapshot"), {file, false});
    QVERIFY2(ok(loaded), qPrintable(loaded.errorMessage()));
    const QStringList report = loaded.arguments().value(0).toStringList();
    for (const char* line :
         {"the macro area: written", "the key map of profile 0: written",
          "the lighting record of profile 2 (its report rate included): written"}) {
        QVERIFY2(report.contains(QString::fromLatin1(line)), qPrintable(report.join('|')));
    }
    // The keyboard must again hold exactly A in all seven blocks.
    QCOMPARE(memory(), stateA);
    // Both signals, each with the argument 2, must arrive after the load.
    QTRY_VERIFY2(
        log.lines.contains("AssignmentsChanged 2") && log.lines.contains("LightingChanged 2"),
        qPrintable(log.lines.join(',')));

    // The state the load replaced is the newest kept one; going back to it gives B again.
    const QDBusMessage listed = call(QStringLiteral("ListHistory"), {});
    QVERIFY2(ok(listed), qPrintable(listed.errorMessage()));
    // ListHistory returns an array of (int, string) structures, read by hand from the
    // QDBusArgument.
    QList<QPair<int, QString>> entries;
    const QDBusArgument list = listed.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        int number = 0;
        QString note;
        list.beginStructure();
        list >> number >> note;
        list.endStructure();
        entries.append({number, note});
    }
    list.endArray();
    QVERIFY(!entries.isEmpty());
    // Numbering starts at 1, and entry 1's note names the snapshot load that replaced its state.
    QCOMPARE(entries.first().first, 1);
    QVERIFY2(entries.first().second.startsWith("before: snapshot load"),
             qPrintable(entries.first().second));
    // Reverting entry 1 must give back B in every block.
    const QDBusMessage reverted = call(QStringLiteral("RevertHistory"), {1});
    QVERIFY2(ok(reverted), qPrintable(reverted.errorMessage()));
    QCOMPARE(memory(), stateB);
}

// QTEST_MAIN creates the application object that the bus connection and the signal slots need,
// then runs each private slot in turn.
QTEST_MAIN(TestDbus)
#include "tst_dbus.moc"
