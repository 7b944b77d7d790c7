// tessera-cli and a running program: a command that changes the keyboard tells the program
// through its instance socket, and the program re-reads the keyboard before it answers.

#include <QtTest>

#include "core/device/Commands.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

bool hasRequest(const std::vector<TraceLine>& lines, Command command) {
    for (const TraceLine& line : lines) {
        if (line.kind == '>' && line.command() == static_cast<int>(command)) return true;
    }
    return false;
}

// A CMD_END_CONFIG request after a CMD_READ_PARAM request: the end of the arrival's reads.
bool lightingReadEnded(const std::vector<TraceLine>& lines) {
    bool param = false;
    for (const TraceLine& line : lines) {
        if (line.kind != '>') continue;
        if (line.command() == static_cast<int>(Command::ReadParam)) param = true;
        if (param && line.command() == static_cast<int>(Command::EndConfig)) return true;
    }
    return false;
}

CtlResult cli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{programFolder() + "/tessera-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

}  // namespace

class TestCliNotify : public QObject {
    Q_OBJECT
  private slots:
    void changeMadeByTheToolIsReReadByTheProgram_data();
    void changeMadeByTheToolIsReReadByTheProgram();
};

void TestCliNotify::changeMadeByTheToolIsReReadByTheProgram_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("changes");
    QTest::newRow("profile 2") << QStringList{"profile", "2"} << true;
    QTest::newRow("lighting brightness 4") << QStringList{"lighting", "brightness", "4"} << true;
    QTest::newRow("key A key B") << QStringList{"key", "A", "key", "B"} << true;
    QTest::newRow("info changes nothing") << QStringList{"info"} << false;
}

void TestCliNotify::changeMadeByTheToolIsReReadByTheProgram() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, changes);
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    QVERIFY2(vkbd.running(), vkbd.startError().c_str());
    TesseraRun program;
    QVERIFY(program.start({QStringLiteral("/Start")}));
    QVERIFY(program.waitForSocket());
    QVERIFY(vkbd.waitForTrace(lightingReadEnded, std::chrono::seconds(10)));
    vkbd.clearTrace();

    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    const CtlResult result = cli(args);
    QVERIFY2(result.exitCode == 0, result.output.c_str());
    // The tool's first write comes before it tells the program; key maps read after it are
    // the program's re-read (the tool reads its own before writing), which ends before the
    // program answers the tool.
    const std::vector<TraceLine> lines = vkbd.trace();
    const auto isWrite = [](const TraceLine& line) {
        const int c = line.command();
        return line.kind == '>' &&
               (c == int(Command::WriteInfo) || c == int(Command::WriteParam) ||
                c == int(Command::WriteKeymap) || c == int(Command::WriteMacro) ||
                c == int(Command::WriteColors));
    };
    const auto firstWrite = std::find_if(lines.begin(), lines.end(), isWrite);
    const std::vector<TraceLine> after(firstWrite, lines.end());
    QVERIFY2(hasRequest(after, Command::ReadKeymap) == changes, result.output.c_str());
    QVERIFY(program.running());
}

QTEST_MAIN(TestCliNotify)
#include "tst_clinotify.moc"
