// The main window keeps the keyboard's image apart from the user's edits, against a real
// vkbd: a change made elsewhere (the command-line tool, an unplug and plug-in, the keyboard's
// own profile key) is read and the edits stay, each with its profile; a write that fails
// stays pending as it was; what could not be read is named and never written over unasked;
// the cache file follows only a write the keyboard took.

#include <QFile>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <system_error>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/macros/MacroStream.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileFile.h"
#include "core/snapshot/SnapshotHistory.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/widgets/CPngButton.h"
#include "support/FileSizeLimit.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

constexpr int kSlotA = 0x01E;
constexpr KeyCode kCodeB = 0x030;

CtlResult cli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{programFolder() + "/tessera-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

int countRequests(const VkbdProcess& vkbd, Command command) {
    int n = 0;
    for (const TraceLine& line : vkbd.trace()) {
        if (line.kind == '>' && line.command() == static_cast<int>(command)) ++n;
    }
    return n;
}

// "A" plays key B in on-board profile `profile`, pending.
void assignAtoB(CTesseraDlg& window, AppServices& app, int profile) {
    {
        const auto working = app.working.lock();
        KeyEntry& entry =
            working->entries[static_cast<std::size_t>(profile * kKeyEntriesPerBlock + kSlotA)];
        entry.kind = KIND_KEY;
        entry.value = kCodeB;
    }
    window.context().assignments.setPendingChanges(true);
}

// The keyboard's "A" in on-board profile `profile`, and its macros.
KeyEntry keyboardA(CTesseraDlg& window, AppServices& app, int profile) {
    std::uint8_t raw[kLayerBytes];
    if (cmdReadKeymap(window.context().link, raw, profile) != kDeviceOk) return {};
    LayerBytes layer;
    std::copy(std::begin(raw), std::end(raw), layer.begin());
    return decodeLayer(layer, app.keyboard.defaultLayer())[kSlotA];
}

std::size_t keyboardMacros(CTesseraDlg& window) {
    return readKeyboardImage(window.context().link, u"M").content.macros.size();
}

// A profile file with three macros and, in every profile, "A" playing key `code`.
std::string threeMacroFile(const IsolatedEnvironment& env, KeyCode code) {
    auto file = std::make_unique<WorkingProfile>();
    for (std::uint16_t n = 1; n <= 3; ++n) {
        MacroRecord macro;
        macro.name = u"Macro" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        macro.number = n;
        for (int i = 0; i < 30; ++i) {
            macro.actions.push_back({10, 0x01E, static_cast<std::uint16_t>(i % 2)});
        }
        file->macros.push_back(macro);
    }
    for (int p = 0; p < 3; ++p) {
        file->entries[static_cast<std::size_t>(p * kKeyEntriesPerBlock + kSlotA)] = {KIND_KEY, 0,
                                                                                     code, 0, 0};
    }
    const std::string path = env.dir().file("three.tpf");
    SaveWorkingProfile(*file, path);
    return path;
}

QString editsKept(const AppServices& app, int n) {
    return languageText(app, "PROFILE_KEYBOARD_CHANGED_EDITS_KEPT")
        .replace("%s", QString::number(n));
}

}  // namespace

class TestKeyboardImage : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void outsideChangeKeepsEditsAndTheKeyboardsMacros();
    void unplugAndPlugKeepEditsOverTheNewKeyboard();
    void editsStayWithTheirProfileWhenTheKeyboardSwitches();
    void interruptedRestoreStaysAWriteOfAllProfiles();
    void unreadableLayerIsNamedAndWrittenOnlyWhenAsked();
    void backupOfAPartlyReadKeyboardAsks();
    void cacheThatCannotBeSavedIsReported();
};

void TestKeyboardImage::outsideChangeKeepsEditsAndTheKeyboardsMacros() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app, 0);

    // Another program restores three macros (and "A" as C) and tells the window.
    const CtlResult restored = cli({"restore", threeMacroFile(env, 0x02E)});
    QVERIFY2(restored.exitCode == 0, restored.output.c_str());
    h.window->dispatch(msg::kProfile, msg::kProfileTag, 0);
    QVERIFY(MessageBoxes::shownTexts().contains(editsKept(*h.app, 1)));
    QVERIFY(h.window->context().assignments.pendingChanges());
    QCOMPARE(h.app->working.copy().macros.size(), std::size_t{3});

    h.window->onCommand(control::kApply);
    QVERIFY(!h.window->context().assignments.pendingChanges());
    QCOMPARE(keyboardMacros(*h.window), std::size_t{3});
    QCOMPARE(keyboardA(*h.window, *h.app, 0).value, std::uint32_t{kCodeB});  // the edit
    QCOMPARE(keyboardA(*h.window, *h.app, 1).value, std::uint32_t{0x02E});   // the other's
}

void TestKeyboardImage::unplugAndPlugKeepEditsOverTheNewKeyboard() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app, 0);
    // Unplugged, changed elsewhere (a macro put there), plugged back in.
    QCOMPARE(vkbd.ctl({"unplug"}).exitCode, 0);
    QVERIFY(h.settle());
    MacroRecord macro;
    macro.name = u"X";
    macro.number = 1;
    macro.actions = {{10, 0x01E, 0}, {10, 0x01E, 1}};
    QString hex;
    const std::vector<std::uint8_t> stream =
        encodeMacroStream(std::vector<MacroRecord>{macro}, true).value();
    for (const std::uint8_t byte : stream) {
        hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    const CtlResult poked = vkbd.ctl({"poke", "macro", "0", hex.toStdString()});
    QVERIFY2(poked.exitCode == 0, poked.output.c_str());
    MessageBoxes::clearShownTexts();
    QCOMPARE(vkbd.ctl({"plug"}).exitCode, 0);
    QVERIFY(h.settle());
    QTRY_VERIFY(MessageBoxes::shownTexts().contains(editsKept(*h.app, 1)));
    QVERIFY(h.window->context().assignments.pendingChanges());

    h.window->onCommand(control::kApply);
    QCOMPARE(keyboardA(*h.window, *h.app, 0).value, std::uint32_t{kCodeB});
    QCOMPARE(keyboardMacros(*h.window), std::size_t{1});
}

void TestKeyboardImage::editsStayWithTheirProfileWhenTheKeyboardSwitches() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app, 0);
    // The keyboard's own profile key: profile 2, reported as a lighting change.
    QCOMPARE(vkbd.ctl({"info", "active", "1"}).exitCode, 0);
    QCOMPARE(vkbd.ctl({"consumer", "0401"}).exitCode, 0);
    QTRY_COMPARE(h.app->keyboard.activeProfileIndex.load(), 1);
    QVERIFY(h.settle());
    QVERIFY(h.window->context().assignments.pendingChanges());
    QVERIFY(h.window->button(control::kApply)->isEnabled());

    h.window->onCommand(control::kApply);
    QVERIFY(!h.window->context().assignments.pendingChanges());
    QCOMPARE(keyboardA(*h.window, *h.app, 0).value, std::uint32_t{kCodeB});  // its own profile
    QVERIFY(keyboardA(*h.window, *h.app, 1).value != kCodeB);
}

void TestKeyboardImage::interruptedRestoreStaysAWriteOfAllProfiles() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    const std::string cache = ProfileCachePath(h.app->paths, 0);
    const QByteArray cacheBefore = [&] {
        QFile f(QString::fromStdString(cache));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const std::string file = threeMacroFile(env, kCodeB);
    // The second layer of the restore is refused.
    QCOMPARE(vkbd.ctl({"at", "8", "9", "status", "ff", "3"}).exitCode, 0);
    FileDialogs::setNextPath(QString::fromStdString(file));
    vkbd.clearTrace();
    h.window->onCommand(msg::kCmdRestore);
    QVERIFY(MessageBoxes::shownTexts().contains(languageText(*h.app, "MAIN_WRITE_FAILED")));
    QVERIFY(h.window->context().assignments.pendingChanges());
    QCOMPARE(countRequests(vkbd, Command::EndConfig), 0);
    QCOMPARE(keyboardMacros(*h.window), std::size_t{0});
    {
        QFile f(QString::fromStdString(cache));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cacheBefore);  // the cache never holds what the keyboard lacks
    }

    vkbd.clearTrace();
    h.window->onCommand(control::kApply);
    QVERIFY(!h.window->context().assignments.pendingChanges());
    QCOMPARE(countRequests(vkbd, Command::WriteKeymap), 21);
    for (int p = 0; p < 3; ++p)
        QCOMPARE(keyboardA(*h.window, *h.app, p).value, std::uint32_t{kCodeB});
    QCOMPARE(keyboardMacros(*h.window), std::size_t{3});
    auto cached = std::make_unique<WorkingProfile>();
    QVERIFY(LoadWorkingProfile(*cached, cache));
    QCOMPARE(cached->macros.size(), std::size_t{3});
}

void TestKeyboardImage::unreadableLayerIsNamedAndWrittenOnlyWhenAsked() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    QVERIFY(cli({"restore", threeMacroFile(env, 0x02E)}).exitCode == 0);
    // The re-read's first chunk of profile 2's layer is refused.
    QCOMPARE(vkbd.ctl({"at", "7", "8", "status", "ff", "3"}).exitCode, 0);
    h.window->dispatch(msg::kProfile, msg::kProfileTag, 0);
    const QString named = languageText(*h.app, "PROFILE_KEYS_UNREADABLE").replace("%s", "2");
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{named});
    // The rest was read: profile 1's keys and the macros are shown.
    QCOMPARE(h.app->working.copy().macros.size(), std::size_t{3});
    QCOMPARE(h.app->working.copy().entries[kSlotA].value, std::uint32_t{0x02E});

    // An edit of profile 1 writes its layer alone: no question.
    MessageBoxes::clearShownTexts();
    assignAtoB(*h.window, *h.app, 0);
    vkbd.clearTrace();
    h.window->onCommand(control::kApply);
    QVERIFY(MessageBoxes::shownTexts().isEmpty());
    QCOMPARE(countRequests(vkbd, Command::WriteKeymap), 7);

    // An edit of profile 3 writes all three: asked, naming profile 2; No writes nothing.
    assignAtoB(*h.window, *h.app, 2);
    vkbd.clearTrace();
    h.window->onCommand(control::kApply);
    const QString asked = languageText(*h.app, "PROFILE_KEYS_OVERWRITE_PROMPT").replace("%s", "2");
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{asked});
    QCOMPARE(countRequests(vkbd, Command::BeginConfig), 0);
    QVERIFY(h.window->context().assignments.pendingChanges());
    QCOMPARE(keyboardA(*h.window, *h.app, 1).value, std::uint32_t{0x02E});
}

void TestKeyboardImage::backupOfAPartlyReadKeyboardAsks() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    QVERIFY(cli({"restore", threeMacroFile(env, 0x02E)}).exitCode == 0);
    QCOMPARE(vkbd.ctl({"poke", "macro", "0", "0000"}).exitCode, 0);
    h.window->dispatch(msg::kProfile, msg::kProfileTag, 0);
    MessageBoxes::clearShownTexts();
    const std::string path = env.dir().file("backup.tpf");
    FileDialogs::setNextPath(QString::fromStdString(path));
    h.window->onCommand(msg::kCmdBackup);
    QCOMPARE(MessageBoxes::shownTexts(),
             QStringList{languageText(*h.app, "MAIN_BACKUP_INCOMPLETE_PROMPT")});
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
}

void TestKeyboardImage::cacheThatCannotBeSavedIsReported() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    const std::string cache = ProfileCachePath(h.app->paths, 0);
    QVERIFY(QFile::exists(QString::fromStdString(cache)));
    assignAtoB(*h.window, *h.app, 0);
    {
        // The cache file's save fails as on a full disk (the keyboard's own process is not
        // limited).
        FileSizeLimit full(4096);
        QVERIFY(full.set());
        h.window->onCommand(control::kApply);
    }
    const QString said = languageText(*h.app, "MAIN_CACHE_WRITE_FAILED")
                             .replace("%s", QString::fromStdString(cache));
    // The history entry of the state before, saved first, fails the same way.
    const QString notKept = QString::fromStdString(formatWithTexts(
        h.app->lang.text("HISTORY_NOT_KEPT"),
        {SnapshotHistory::forCurrentUser().folder(), std::generic_category().message(EFBIG)}));
    QCOMPARE(MessageBoxes::shownTexts(), (QStringList{notKept, said}));
    QCOMPARE(keyboardA(*h.window, *h.app, 0).value, std::uint32_t{kCodeB});
    QVERIFY(!h.window->button(control::kApply)->isEnabled());
}

QTEST_MAIN(TestKeyboardImage)
#include "tst_keyboardimage.moc"
