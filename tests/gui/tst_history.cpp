// The window's history of the keyboard's states against a real vkbd: the state a change
// replaces is kept in the history folder the command-line tool uses, once per change, and
// going back to it gives the keyboard back byte for byte.

#include <QtTest>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyCodes.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingTransaction.h"
#include "core/platform/FileIo.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/KeyboardSnapshot.h"
#include "core/snapshot/SnapshotCapture.h"
#include "core/snapshot/SnapshotHistory.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

constexpr int kSlotA = 0x01E;
constexpr KeyCode kCodeB = 0x030;

CtlResult cli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{programFolder() + "/tessera-cli", "--direct"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

std::string dumpAll(const VkbdProcess& vkbd) {
    return vkbd.ctl({"dump", "all"}).output;
}

// The keyboard holds what the program writes: its macro stream and, for every profile, the
// colour page of the profile's user mode (the keyboard cannot be asked for its pages, so the
// history holds the pages the program sends). A snapshot saved and loaded again does that;
// a last change makes the newest entry differ from the present state.
bool holdWhatTheProgramWrites(const std::string& folder) {
    const std::string file = folder + "/start.json";
    return cli({"snapshot", "save", file}).exitCode == 0 &&
           cli({"snapshot", "load", file}).exitCode == 0 &&
           cli({"lighting", "speed", "1"}).exitCode == 0;
}

void assignAtoB(CTesseraDlg& window, AppServices& app) {
    {
        const auto working = app.working.lock();
        KeyEntry& entry = working->entries[static_cast<std::size_t>(
            app.keyboard.activeProfileIndex * kKeyEntriesPerBlock + kSlotA)];
        entry.kind = KIND_KEY;
        entry.value = kCodeB;
    }
    window.context().assignments.setPendingChanges(true);
}

// Sends one lighting write through the window's runner, as the lighting panel does.
void sendBrightness(CTesseraDlg& window, std::uint8_t brightness) {
    DeviceLink& link = window.context().link;
    window.runner().run([&link, brightness] {
        LightingTransaction().param(field::kBrightness, {brightness}).send(link);
    });
}

}  // namespace

class TestHistory : public QObject {
    Q_OBJECT
  private slots:
    void applyKeepsTheStateItReplaced();
    void lightingWritesAreKeptOncePerPanelSession();
};

void TestHistory::applyKeepsTheStateItReplaced() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    QVERIFY2(vkbd.running(), vkbd.startError().c_str());
    QVERIFY(holdWhatTheProgramWrites(env.root()));
    const SnapshotHistory history = SnapshotHistory::forCurrentUser();
    const std::size_t entries = history.entries().size();
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    const std::string before = dumpAll(vkbd);
    const std::string saved = env.root() + "/before.json";
    const CtlResult save = cli({"snapshot", "save", saved});
    QVERIFY2(save.exitCode == 0, save.output.c_str());

    // Nothing pending: Apply writes nothing and keeps nothing.
    h.window->onCommand(control::kApply);
    QCOMPARE(history.entries().size(), entries);

    assignAtoB(*h.window, *h.app);
    h.window->onCommand(control::kApply);
    QVERIFY(!h.window->context().assignments.pendingChanges());
    QVERIFY(dumpAll(vkbd) != before);
    QCOMPARE(history.entries().size(), entries + 1);

    // The entry is the state Apply replaced: what a snapshot saved just before holds.
    KeyboardSnapshot kept, expected;
    WorkingProfile keptKeys, expectedKeys;
    std::string error;
    QVERIFY2(history.read(1, h.app->lang, kept, keptKeys, error), error.c_str());
    QVERIFY2(kept.note.rfind("before: Apply, ", 0) == 0, kept.note.c_str());
    const auto bytes = readWholeFile(saved);
    QVERIFY(bytes);
    QVERIFY(snapshotFromText(std::string(bytes->begin(), bytes->end()),
                             snapshotSlotNames(h.app->lang), expected, expectedKeys, error));
    QVERIFY(sameState(kept, expected, snapshotSlotNames(h.app->lang)));

    // Going back through the history gives the keyboard as it was, byte for byte.
    const CtlResult revert = cli({"history", "revert", "1"});
    QVERIFY2(revert.exitCode == 0, revert.output.c_str());
    QCOMPARE(dumpAll(vkbd), before);
}

void TestHistory::lightingWritesAreKeptOncePerPanelSession() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    QVERIFY2(vkbd.running(), vkbd.startError().c_str());
    QVERIFY(holdWhatTheProgramWrites(env.root()));
    const SnapshotHistory history = SnapshotHistory::forCurrentUser();
    const std::size_t entries = history.entries().size();
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    const std::string before = dumpAll(vkbd);

    emit h.window->events().lightingPanelSwitched(true);
    sendBrightness(*h.window, 4);
    sendBrightness(*h.window, 3);
    QCOMPARE(history.entries().size(), entries + 1);
    emit h.window->events().lightingPanelSwitched(false);
    emit h.window->events().lightingPanelSwitched(true);
    sendBrightness(*h.window, 1);
    QCOMPARE(history.entries().size(), entries + 2);

    // The older entry is the state before the session's first write.
    const CtlResult revert = cli({"history", "revert", "2"});
    QVERIFY2(revert.exitCode == 0, revert.output.c_str());
    QCOMPARE(dumpAll(vkbd), before);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
