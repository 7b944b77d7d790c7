// The main window in this process against a real vkbd: its messages, its keys, Apply,
// profile switching, the bank, presence, the firmware question, backup and restore, and
// broken skin and language files.

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <thread>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/KeyboardLock.h"
#include "core/device/MainWindowPort.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyTables.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileFile.h"
#include "gui/app/CTrayIcon.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/widgets/CPngButton.h"
#include "nexlink/common/DeviceSelectors.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

constexpr int kKeyA = 1058;  // key button of "A"
// Index of the "A" key's entry within one profile's block of key entries; the tests add it to the
// active profile index times kKeyEntriesPerBlock to reach that profile's copy.
constexpr int kSlotA = 0x01E;
constexpr int kSlotG1 = 256;  // G1 in bank A
// Key codes written into entries: assignAtoB uses kCodeB, and the restore test puts a different
// one into each of the three profile blocks so each block can be told apart when read back.
constexpr KeyCode kCodeB = 0x030;
constexpr KeyCode kCodeC = 0x02E;
constexpr KeyCode kCodeD = 0x020;

// Counts the trace lines marked '>' whose command matches, which these helpers take as the
// program's requests; lines of any other kind are skipped. Tests call clearTrace first so the
// count covers only the step under test.
int countRequests(const VkbdProcess& vkbd, Command command) {
    int n = 0;
    for (const TraceLine& line : vkbd.trace()) {
        if (line.kind == '>' && line.command() == static_cast<int>(command)) ++n;
    }
    return n;
}

// Position of the first request with this command in the trace, -1 when none.
int firstRequest(const VkbdProcess& vkbd, Command command) {
    // index counts every trace line, of any kind, so two results taken from the same trace can be
    // compared to tell which request went out first, as profileButtonAsksAboutPendingChanges does
    // with WriteKeymap and WriteInfo.
    int index = 0;
    for (const TraceLine& line : vkbd.trace()) {
        if (line.kind == '>' && line.command() == static_cast<int>(command)) return index;
        ++index;
    }
    return -1;
}

// Assigns "B" to the "A" key of the active profile and marks the change as pending.
void assignAtoB(CTesseraDlg& window, AppServices& app) {
    {
        // The braces scope the lock on the working profile, so it is released before the pending
        // flag is set below.
        const auto working = app.working.lock();
        // Each profile owns one block of kKeyEntriesPerBlock entries, and the active profile's
        // block starts at its index times that size; with profile 0 active the entry is simply
        // kSlotA.
        KeyEntry& entry = working->entries[static_cast<std::size_t>(
            app.keyboard.activeProfileIndex * kKeyEntriesPerBlock + kSlotA)];
        entry.kind = KIND_KEY;
        entry.value = kCodeB;
    }
    // Only the working copy has changed; nothing reaches the keyboard until Apply, and this flag
    // is what enables the Apply button.
    window.context().assignments.setPendingChanges(true);
}

}  // namespace

// Each test builds its own IsolatedEnvironment, usually a VkbdProcess and a MainWindowHarness, so
// nothing carries over between tests except static seams such as MessageBoxes, which init resets.
class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test function and every data row: clears the recorded message texts and
    // makes unanswered questions answer No, so a test sees only the boxes it caused and a stray
    // question never says Yes.
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void opensByItselfOnlyWithoutStartSwitch_data();
    void opensByItselfOnlyWithoutStartSwitch();
    void enterEscapeSwallowedAndCloseOnlyHides();
    void closeButtonRunsTheShutdown();
    void wrongTagsAreIgnored_data();
    void wrongTagsAreIgnored();
    void applyWritesAndKeysShowTheAssignment();
    void applyKeepsTheWindowResponsiveAndRunsOnce();
    void applyWaitsForAnotherHolderOfTheKeyboard();
    void readsRunOffTheWindowsThread_data();
    void readsRunOffTheWindowsThread();
    void failedProfileSwitchSaysSoAndShowsTheKeyboard();
    void openShowsAMinimisedWindowNormally();
    void initRunsOnce();
    void profileButtonAsksAboutPendingChanges_data();
    void profileButtonAsksAboutPendingChanges();
    void bankSwitchRelabelsTheMacroKeys();
    void unplugHidesAndReplugDoesNotReopen();
    void keyboardVanishingDuringReloadNeitherCrashesNorHangs();
    void firmwareQuestion_data();
    void firmwareQuestion();
    void openWithoutKeyboardSaysSo();
    void backupWritesTheWorkingProfile();
    void restoreWritesAllThreeProfiles();
    void restoreOfBrokenFileChangesNothing();
    void brokenSkinEndsTheStart_data();
    void brokenSkinEndsTheStart();
    void brokenLanguageFileShowsError();
};

void TestMainWindow::opensByItselfOnlyWithoutStartSwitch_data() {
    QTest::addColumn<bool>("startHidden");
    // Without the switch the window shows itself after the start; with /Start it stays hidden.
    QTest::newRow("no switch") << false;
    QTest::newRow("/Start") << true;
}

void TestMainWindow::opensByItselfOnlyWithoutStartSwitch() {
    QFETCH(bool, startHidden);
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    QVERIFY2(vkbd.running(), vkbd.startError().c_str());
    MainWindowHarness h;
    QVERIFY(!h.window->isVisible());
    // start(startHidden) runs the program's start path; on failure started.reason says why, and
    // QVERIFY2 prints it.
    const StartResult started = h.start(startHidden);
    QVERIFY2(started.ok, qPrintable(started.reason));
    // processEvents lets work queued by the start run, and QTRY_COMPARE then polls until the
    // visibility matches or the wait times out.
    QCoreApplication::processEvents();
    QTRY_COMPARE(h.window->isVisible(), !startHidden);
    QCOMPARE(h.app->keyboard.startHidden.load(), 1);  // never again by itself
    // The active profile is read from the vkbd at start, and a fresh vkbd is on profile 0.
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 0);
    // The offscreen platform has no notification area: the program runs without an icon.
    QVERIFY(h.window->trayIcon() && !h.window->trayIcon()->exists());
    // setTrayIcon on an icon that does not exist must not fail, and it leaves shownIconId at 0.
    h.window->setTrayIcon(kTrayIconBusy);
    QCOMPARE(h.window->trayIcon()->shownIconId(), 0);
}

void TestMainWindow::enterEscapeSwallowedAndCloseOnlyHides() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    QSignalSpy exits(h.window.get(), &CTesseraDlg::exitRequested);
    h.window->showMainWindow();
    QVERIFY(h.window->isVisible());
    CPngButton* apply = h.window->button(control::kApply);
    // Return, Enter and Escape go both to the focused Apply button and to the window itself; none
    // of the three may hide the window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(apply, key);
        QTest::keyClick(h.window.get(), key);
        QVERIFY(h.window->isVisible());
    }
    h.window->close();  // what Alt+F4 asks for
    QVERIFY(!h.window->isVisible());
    // Closing only hides: exitRequested, the signal that starts the shutdown, is not emitted, and
    // the window can be shown again.
    QCOMPARE(exits.count(), 0);
    h.window->showMainWindow();
    QVERIFY(h.window->isVisible());
}

void TestMainWindow::closeButtonRunsTheShutdown() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    // The instance socket exists while the program runs, and its permissions must be exactly read
    // and write for the owner, with no group or other bits set.
    const QString socket = h.window->instanceSocket();
    QVERIFY(QFileInfo::exists(socket));
    QVERIFY(QFileInfo(socket).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser));
    // Both named events exist after a start and must be gone once the close button has run.
    QVERIFY(namedEventExists(1) && namedEventExists(210));
    QSignalSpy exits(h.window.get(), &CTesseraDlg::exitRequested);
    // The close button, unlike close(), emits exitRequested exactly once and removes the socket
    // and both named events.
    h.window->button(control::kClose)->click();
    QCOMPARE(exits.count(), 1);
    QVERIFY(!QFileInfo::exists(socket));
    QVERIFY(!namedEventExists(1) && !namedEventExists(210));
    QVERIFY(!h.window->isVisible());
    // After the exit command nothing else is taken.
    QCOMPARE(h.window->dispatch(msg::kOpen, msg::kOpenTag, 0), 0u);
}

void TestMainWindow::wrongTagsAreIgnored_data() {
    QTest::addColumn<uint>("message");
    QTest::addColumn<uint>("tag");
    // Each row pairs a message with a tag its handler must refuse: kill with no tag or with open's
    // tag, open with 1, the others with 0 or kill's tag, and finally a message number that no
    // handler knows.
    QTest::newRow("kill, tag 0") << uint(msg::kKill) << 0u;
    QTest::newRow("kill, open's tag") << uint(msg::kKill) << uint(msg::kOpenTag);
    QTest::newRow("open") << uint(msg::kOpen) << 1u;
    QTest::newRow("profile") << uint(msg::kProfile) << 0u;
    QTest::newRow("led") << uint(msg::kLed) << 0u;
    QTest::newRow("lang") << uint(msg::kLang) << 0u;
    QTest::newRow("device lost") << uint(msg::kDeviceLost) << uint(msg::kKillTag);
    QTest::newRow("unknown message") << 0x1234u << uint(msg::kKillTag);
}

void TestMainWindow::wrongTagsAreIgnored() {
    QFETCH(uint, message);
    QFETCH(uint, tag);
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    // Something for each handler to change: MSG_LANG would label Apply again, MSG_LED mark
    // G1 (assigned behind the window's back), MSG_DEVICE_LOST close About.
    CPngButton* apply = h.window->button(control::kApply);
    apply->setText(QStringLiteral("unchanged"));
    // GKeyButtonTable[0] is G1's button; its entry is set below without marking the button, so
    // only a re-mark by a handler would mark it.
    CPngButton* g1 = h.window->button(GKeyButtonTable[0]);
    {
        // The same block arithmetic as assignAtoB, with the G1 entry kSlotG1 in place of the "A"
        // key.
        const auto working = h.app->working.lock();
        KeyEntry& entry = working->entries[static_cast<std::size_t>(
            h.app->keyboard.activeProfileIndex * kKeyEntriesPerBlock + kSlotG1)];
        entry.kind = KIND_KEY;
        entry.value = kCodeB;
    }
    QVERIFY(!g1->isMarked());
    h.window->openAbout();
    // The trace is cleared last, so any request found afterwards can only have come from the
    // dispatch.
    vkbd.clearTrace();
    QSignalSpy exits(h.window.get(), &CTesseraDlg::exitRequested);

    // Every row must get 0 and leave everything as it was: no exit, no shown window, no request,
    // no message box, Apply's caption and G1's mark unchanged, and About still open.
    QCOMPARE(h.window->dispatch(message, tag, 0), 0u);
    QCoreApplication::processEvents();
    QCOMPARE(exits.count(), 0);
    QVERIFY(!h.window->isVisible());
    QVERIFY(vkbd.trace().empty());
    QVERIFY(MessageBoxes::shownTexts().isEmpty());
    QCOMPARE(apply->text(), QStringLiteral("unchanged"));
    QVERIFY(!g1->isMarked());
    QVERIFY(h.window->aboutDialog());
}

void TestMainWindow::applyWritesAndKeysShowTheAssignment() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    CPngButton* keyA = h.window->button(kKeyA);
    QVERIFY(keyA && !keyA->isMarked());
    // The tooltip before any assignment; once "A" is marked, its tooltip must begin with this text
    // and add the single-key prompt.
    const QString plainTooltip = keyA->toolTip();
    // Apply starts disabled because nothing is pending.
    QVERIFY(!h.window->button(control::kApply)->isEnabled());

    assignAtoB(*h.window, *h.app);
    QVERIFY(h.window->button(control::kApply)->isEnabled());
    vkbd.clearTrace();
    // onCommand returns only after the whole transaction, which the checks right after it rely on;
    // Apply then clears the pending flag and disables itself again.
    h.window->onCommand(control::kApply);
    QVERIFY(countRequests(vkbd, Command::WriteKeymap) > 0);
    QVERIFY(!h.window->context().assignments.pendingChanges());
    QVERIFY(!h.window->button(control::kApply)->isEnabled());

    // What the keyboard now holds comes back with the next reload.
    { h.app->working.lock()->clear(); }
    // MSG_PROFILE with its tag starts the reload, the same path a keyboard's arrival takes.
    h.window->dispatch(msg::kProfile, msg::kProfileTag, 0);
    QVERIFY(keyA->isMarked());
    QVERIFY(keyA->toolTip().startsWith(plainTooltip));
    QVERIFY(keyA->toolTip().contains(languageText(*h.app, "KEY_PROMPT_SINGLE")));
    QVERIFY(!h.window->button(1075)->isMarked());  // "B" itself is untouched

    // Nothing pending: Apply sends nothing.
    vkbd.clearTrace();
    // With pendingChanges false, Apply does not even send BeginConfig.
    h.window->onCommand(control::kApply);
    QCOMPARE(countRequests(vkbd, Command::BeginConfig), 0);
}

void TestMainWindow::applyKeepsTheWindowResponsiveAndRunsOnce() {
    IsolatedEnvironment env;
    VkbdOptions slow;
    // At 15 ms per answer the transaction lasts long enough for the 5 ms probe to tick several
    // times inside it.
    slow.latencyMs = 15;
    VkbdProcess vkbd(env.root(), slow);
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app);
    vkbd.clearTrace();

    bool sawBusy = false, sawProgress = false;
    int ticks = 0;
    QTimer probe;
    // The probe runs from the event loop that keeps turning while Apply works. Each tick records
    // whether the runner was busy and whether the progress picture was shown, then clicks Apply
    // again.
    connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        sawBusy = sawBusy || h.window->runner().busy();
        sawProgress = sawProgress || !h.window->controls().progressPicture()->isHidden();
        h.window->onCommand(control::kApply);  // a second click while the first runs
    });
    probe.start(5);
    // The first Apply; it returns only once its transaction is done, so the probe is stopped right
    // after it.
    h.window->onCommand(control::kApply);
    probe.stop();
    QVERIFY(ticks > 0);  // the window went on handling events meanwhile
    QVERIFY(sawBusy && sawProgress);
    // After the run the runner is idle again and the progress picture is hidden.
    QVERIFY(!h.window->runner().busy() && h.window->controls().progressPicture()->isHidden());
    // Exactly one BeginConfig: none of the clicks made while the first transaction ran started
    // another.
    QCOMPARE(countRequests(vkbd, Command::BeginConfig), 1);
}

// Another program holds the keyboard (its lock file): Apply waits for it off the window's
// thread, sends nothing meanwhile, and runs once the other lets go.
void TestMainWindow::applyWaitsForAnotherHolderOfTheKeyboard() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app);
    vkbd.clearTrace();

    // A lock file opened apart is another holder to flock, as another process's would be.
    const DeviceSelectors ids = DeviceSelectors::fromEnvironment();
    KeyboardLock other(KeyboardLock::pathFor(ids.config.vendorId, ids.config.productId));
    // The lock must be visible across processes; otherwise holding it here would prove nothing.
    QVERIFY(other.sharedWithOtherProcesses());
    other.lock();
    bool held = true;
    int ticks = 0, requestsWhileHeld = -1;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] {
        // The probe acts only while the lock is still held, after at least 20 ticks (about 100 ms
        // at 5 ms each) and while the runner reports busy, meaning Apply is waiting on the lock.
        // Only then does it record the trace size and release the lock.
        if (!held || ++ticks < 20 || !h.window->runner().busy()) return;
        requestsWhileHeld = static_cast<int>(vkbd.trace().size());
        other.unlock();
        held = false;
    });
    probe.start(5);
    h.window->onCommand(control::kApply);
    probe.stop();
    // If Apply ended without the probe ever releasing the lock, it is freed here;
    // requestsWhileHeld is then still -1, so the comparison below fails.
    if (held) other.unlock();
    QCOMPARE(requestsWhileHeld, 0);  // the window ticked on; nothing reached the keyboard
    QCOMPARE(countRequests(vkbd, Command::BeginConfig), 1);
}

void TestMainWindow::readsRunOffTheWindowsThread_data() {
    QTest::addColumn<int>("trigger");
    // Three ways a read starts: row 0 dispatches MSG_PROFILE, row 1 arms the reload timer, and row
    // 2 opens the window, which reads the firmware version.
    QTest::newRow("a keyboard's arrival (MSG_PROFILE)") << 0;
    QTest::newRow("the keyboard's lighting change (reload timer)") << 1;
    QTest::newRow("open (the firmware version)") << 2;
}

void TestMainWindow::readsRunOffTheWindowsThread() {
    QFETCH(int, trigger);
    IsolatedEnvironment env;
    VkbdOptions slow;
    // At 20 ms per answer the transaction spans many ticks of the 2 ms probe.
    slow.latencyMs = 20;
    VkbdProcess vkbd(env.root(), slow);
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    vkbd.clearTrace();

    // Ticks of the window's event loop while a transaction is under way.
    int busyTicks = 0;
    QTimer probe;
    // busyTicks grows only when the window's event loop runs during a transaction, which shows the
    // reads are not done on the window's own thread.
    connect(&probe, &QTimer::timeout, [&] { busyTicks += h.window->runner().busy() ? 1 : 0; });
    probe.start(2);
    QSignalSpy arrived(&h.window->events(), &MainWindowEvents::keyboardArrived);
    QSignalSpy changed(&h.window->events(), &MainWindowEvents::lightingChangedOnKeyboard);
    switch (trigger) {
        case 0:
            // dispatch returns 1 when it takes the message. keyboardArrived has fired and key maps
            // have been read by the time dispatch returns, while the ReadParam requests may come
            // later, hence QTRY.
            QCOMPARE(h.window->dispatch(msg::kProfile, msg::kProfileTag, 0), 1u);
            QCOMPARE(arrived.count(), 1);
            QVERIFY(countRequests(vkbd, Command::ReadKeymap) > 0);
            QTRY_VERIFY(countRequests(vkbd, Command::ReadParam) > 0);
            break;
        case 1:
            // The timer's expiry counts as a lighting change on the keyboard; the test waits for
            // exactly one lightingChangedOnKeyboard signal and the reads that follow it.
            h.window->armReloadTimer();
            QTRY_COMPARE(changed.count(), 1);
            QTRY_VERIFY(countRequests(vkbd, Command::ReadParam) > 0);
            break;
        default:
            // Open shows the window and reads the firmware version with exactly one ReadInfo.
            QCOMPARE(h.window->dispatch(msg::kOpen, msg::kOpenTag, 0), 1u);
            QVERIFY(h.window->isVisible());
            QCOMPARE(countRequests(vkbd, Command::ReadInfo), 1);
            break;
    }
    // The probe runs until the last transaction has ended, and the progress picture must then be
    // hidden again.
    QTRY_VERIFY(!h.window->runner().busy());
    probe.stop();
    QVERIFY(busyTicks > 0);
    QVERIFY(h.window->controls().progressPicture()->isHidden());
}

void TestMainWindow::failedProfileSwitchSaysSoAndShowsTheKeyboard() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app);
    h.window->onCommand(control::kApply);
    h.window->dispatch(msg::kProfile, msg::kProfileTag, 0);  // read back
    CPngButton* keyA = h.window->button(kKeyA);
    QVERIFY(keyA->isMarked());

    // The keyboard stops answering for the switch, then answers again.
    QCOMPARE(vkbd.ctl({"drop", "3"}).exitCode, 0);
    // kProfile1 + 2 is the third profile button. Its switch must fail with exactly one message and
    // leave profile 0 active and selected, with "A" still marked from the earlier read.
    h.window->onCommand(control::kProfile1 + 2);
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{languageText(*h.app, "MAIN_SWITCH_FAILED")});
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 0);
    QVERIFY(h.window->button(control::kProfile1)->isSelected());
    QVERIFY(!h.window->button(control::kProfile1 + 2)->isSelected());
    QVERIFY(keyA->isMarked());
}

void TestMainWindow::openShowsAMinimisedWindowNormally() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    h.window->showMainWindow();
    h.window->onCommand(control::kMinimize);
    QVERIFY(h.window->isMinimized());
    // Both checks are needed, because in Qt isVisible stays true for a minimised widget; kCmdOpen
    // must restore the window as well.
    h.window->onCommand(msg::kCmdOpen);
    QVERIFY(h.window->isVisible());
    QVERIFY(!h.window->isMinimized());
}

void TestMainWindow::initRunsOnce() {
    IsolatedEnvironment env;
    // No vkbd is started here; only the start path and the tray icon matter.
    MainWindowHarness h({}, DeviceLibrary::Offline);
    QVERIFY(h.start(true).ok);
    QCOMPARE(h.window->findChildren<CTrayIcon*>().size(), 1);
    // A second MSG_INIT is taken (it returns 1) but must not create a second tray icon.
    QCOMPARE(h.window->dispatch(msg::kInit, msg::kInitTag, 0), 1u);
    QCOMPARE(h.window->findChildren<CTrayIcon*>().size(), 1);
}

void TestMainWindow::profileButtonAsksAboutPendingChanges_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes applies first") << true;
    QTest::newRow("No discards") << false;
}

void TestMainWindow::profileButtonAsksAboutPendingChanges() {
    QFETCH(bool, yes);
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app);
    vkbd.clearTrace();
    // The answer to the pending-changes question: Yes applies the change before switching, No
    // drops it.
    MessageBoxes::setNextAnswer(yes ? Answer::Yes : Answer::No);
    h.window->onCommand(control::kProfile1 + 1);

    QVERIFY(MessageBoxes::shownTexts().contains(languageText(*h.app, "PROFILE_SELECT_PROMPT")));
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 1);
    QVERIFY(h.window->button(control::kProfile1 + 1)->isSelected());
    QVERIFY(!h.window->button(control::kProfile1)->isSelected());
    // Positions within the same trace: with Yes, the key map write must come before the
    // information write that switches; with No there is no key map write at all.
    const int keymap = firstRequest(vkbd, Command::WriteKeymap);
    const int info = firstRequest(vkbd, Command::WriteInfo);
    QVERIFY(info >= 0);
    if (yes) {
        QVERIFY(keymap >= 0 && keymap < info);
    } else {
        QCOMPARE(keymap, -1);
    }
    // Either way, nothing is pending after the switch.
    QVERIFY(!h.window->context().assignments.pendingChanges());
    // The profile button caption follows the menu's checked item.
    QVERIFY(h.window->controls().profileMenu()->actions().size() == 5);
    QVERIFY(h.window->controls().profileMenu()->actions().at(3)->isChecked());
    QCOMPARE(h.window->button(control::kProfiles)->text(),
             h.window->controls().profileMenu()->actions().at(3)->text());

    // The active profile's button again: nothing is written.
    vkbd.clearTrace();
    // Clicking the active profile's button again writes no information block.
    h.window->onCommand(control::kProfile1 + 1);
    QCOMPARE(countRequests(vkbd, Command::WriteInfo), 0);
}

void TestMainWindow::bankSwitchRelabelsTheMacroKeys() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    CPngButton* g1 = h.window->button(GKeyButtonTable[0]);
    CPngButton* g6 = h.window->button(GKeyButtonTable[5]);
    CPngButton* bank = h.window->button(control::kBankIndicator);
    // In bank A the G keys carry labels such as A1, and the bank indicator is off.
    QCOMPARE(g1->text(), QStringLiteral("A1"));
    QVERIFY(!bank->isIndicatorOn());
    // This consumer report from the vkbd toggles the bank; QTRY waits until G1 is relabelled B1.
    QCOMPARE(vkbd.ctl({"consumer", "02FF"}).exitCode, 0);
    QTRY_COMPARE(g1->text(), QStringLiteral("B1"));
    QVERIFY(bank->isIndicatorOn());
    // In bank B the sixth G key has no label.
    QVERIFY(g6->text().isEmpty());
    // The same report again toggles back to bank A.
    QCOMPARE(vkbd.ctl({"consumer", "02FF"}).exitCode, 0);
    QTRY_COMPARE(g1->text(), QStringLiteral("A1"));
    QVERIFY(!bank->isIndicatorOn());
}

void TestMainWindow::unplugHidesAndReplugDoesNotReopen() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    // Started visible this time, so that hiding on unplug can be observed.
    QVERIFY(h.start(false).ok);
    QTRY_VERIFY(h.window->isVisible());
    h.window->openAbout();
    QVERIFY(h.window->aboutDialog());

    QCOMPARE(vkbd.ctl({"unplug"}).exitCode, 0);
    // lastDeviceCount drops to 0 once the unplug is noticed, and settle must succeed before the
    // state is checked.
    QTRY_COMPARE(h.app->keyboard.lastDeviceCount.load(), 0);
    QVERIFY(h.settle());
    // With no keyboard, the active profile index is -1, the window is hidden and About is closed.
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), -1);
    QVERIFY(!h.window->isVisible());
    QTRY_VERIFY(!h.window->aboutDialog());

    QCOMPARE(vkbd.ctl({"plug"}).exitCode, 0);
    QTRY_COMPARE(h.app->keyboard.lastDeviceCount.load(), 1);
    QVERIFY(h.settle());
    // Replugging reads profile 0 again but leaves the window hidden; processEvents gives any
    // queued show a chance to run before the check.
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!h.window->isVisible());
}

void TestMainWindow::keyboardVanishingDuringReloadNeitherCrashesNorHangs() {
    IsolatedEnvironment env;
    VkbdOptions slow;
    // At 10 ms per answer, the puller thread has time to kill the vkbd while the reload is still
    // reading.
    slow.latencyMs = 10;
    VkbdProcess vkbd(env.root(), slow);
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app);
    h.window->onCommand(control::kApply);
    vkbd.clearTrace();

    // Pull the keyboard as soon as the reload reads the key maps.
    std::thread puller([&] {
        vkbd.waitForTrace(
            [](const std::vector<TraceLine>& lines) {
                for (const TraceLine& l : lines) {
                    if (l.kind == '>' && l.command() == static_cast<int>(Command::ReadKeymap))
                        return true;
                }
                return false;
            },
            std::chrono::seconds(10));
        vkbd.kill();
    });
    QElapsedTimer timer;
    timer.start();
    // The reload starts here while the puller kills the keyboard, and the dispatch must return
    // rather than hang.
    h.window->dispatch(msg::kProfile, msg::kProfileTag, 0);
    puller.join();
    // settle gets 30 s and the device count 15 s, far more than a normal run needs, so a hang
    // fails the test instead of blocking it.
    QVERIFY(h.settle(30000));
    QTRY_COMPARE_WITH_TIMEOUT(h.app->keyboard.lastDeviceCount.load(), 0, 15000);
    // The window still answers, and what it shows is consistent (nothing half-loaded).
    QCOMPARE(h.window->dispatch(msg::kLang, msg::kLangTag, 0), 1u);
    QVERIFY(!h.window->button(kKeyA)->isMarked());
}

void TestMainWindow::firmwareQuestion_data() {
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("asks");
    // The firmware version the vkbd reports; of these three, only 0x0102 brings up the question.
    QTest::newRow("0x0102 asks") << QStringLiteral("0x0102") << true;
    QTest::newRow("0x0103 does not") << QStringLiteral("0x0103") << false;
    QTest::newRow("unknown version 0 does not") << QStringLiteral("0") << false;
}

void TestMainWindow::firmwareQuestion() {
    QFETCH(QString, firmware);
    QFETCH(bool, asks);
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    // Set before the harness starts, so the program reads this version.
    QCOMPARE(vkbd.ctl({"info", "firmware", firmware.toStdString()}).exitCode, 0);
    MainWindowHarness h;
    int ended = -1;
    // Ending the process is replaced by recording its exit code; -1 means the process was not
    // ended.
    h.window->setProcessEnd([&](int code) { ended = code; });
    QVERIFY(h.start(true).ok);
    const QString question = QStringLiteral("The current version is too low!");

    MessageBoxes::setNextAnswer(Answer::Ok);  // OK: the upgrade package starts, we go on
    QCOMPARE(h.window->dispatch(msg::kOpen, msg::kOpenTag, 0), 1u);
    QVERIFY(h.window->isVisible());
    QCOMPARE(MessageBoxes::shownTexts().count(question), asks ? 1 : 0);
    QCOMPARE(ended, -1);

    MessageBoxes::clearShownTexts();
    MessageBoxes::setNextAnswer(Answer::Cancel);  // Cancel ends the program at once
    h.window->dispatch(msg::kOpen, msg::kOpenTag, 0);
    // Cancel on the question ends the program with code 0. Where no question is asked the answer
    // goes unused and nothing ends.
    QCOMPARE(ended, asks ? 0 : -1);
}

void TestMainWindow::openWithoutKeyboardSaysSo() {
    IsolatedEnvironment env;
    MainWindowHarness h({}, DeviceLibrary::Offline);
    QVERIFY(h.start(false).ok);
    // With no keyboard, startHidden reads 1 even though the start asked for a visible window.
    QCOMPARE(h.app->keyboard.startHidden.load(), 1);
    MessageBoxes::setNextAnswer(Answer::Ok);
    // Open without a keyboard shows only the no-device message and keeps the window hidden.
    h.window->dispatch(msg::kOpen, msg::kOpenTag, 0);
    QCOMPARE(MessageBoxes::shownTexts(),
             QStringList{languageText(*h.app, "MAIN_NO_DEVICE_PROMPT")});
    QVERIFY(!h.window->isVisible());
}

void TestMainWindow::backupWritesTheWorkingProfile() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    assignAtoB(*h.window, *h.app);
    const QString file = QString::fromStdString(env.dir().file("keys.tpf"));

    // An empty path leaves the save dialog cancelled.
    FileDialogs::setNextPath(QString());  // cancelled: nothing is written
    h.window->onCommand(msg::kCmdBackup);
    QVERIFY(!QFileInfo::exists(file));

    FileDialogs::setNextPath(file);
    // Backup saves the working copy, including the unapplied B on "A", rather than what the
    // keyboard holds.
    h.window->onCommand(msg::kCmdBackup);
    auto saved = std::make_unique<WorkingProfile>();
    QVERIFY(LoadWorkingProfile(*saved, file.toStdString()));
    // The saved entries must match the working copy one for one, and the "A" entry must hold B's
    // code.
    QVERIFY(saved->entries == h.app->working.copy().entries);
    QCOMPARE(saved->entries[kSlotA].value, std::uint32_t{kCodeB});
}

void TestMainWindow::restoreWritesAllThreeProfiles() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    // A file that differs from the keyboard in all three blocks: "A" is B, C, D.
    const KeyCode codes[3] = {kCodeB, kCodeC, kCodeD};
    auto file = std::make_unique<WorkingProfile>();
    // NewProfileImage fills the file image first; then only the "A" entry of each of the three
    // blocks is changed.
    NewProfileImage(*file);
    for (int p = 0; p < 3; ++p) {
        KeyEntry& entry = file->entries[static_cast<std::size_t>(p * kKeyEntriesPerBlock + kSlotA)];
        entry.kind = KIND_KEY;
        entry.value = codes[p];
    }
    const std::string path = env.dir().file("three.tpf");
    QVERIFY(SaveWorkingProfile(*file, path));

    FileDialogs::setNextPath(QString());  // cancelled: nothing happens
    vkbd.clearTrace();
    h.window->onCommand(msg::kCmdRestore);
    QVERIFY(vkbd.trace().empty());

    FileDialogs::setNextPath(QString::fromStdString(path));
    // Restore writes all three blocks in a single transaction (one BeginConfig) and leaves nothing
    // pending.
    h.window->onCommand(msg::kCmdRestore);
    QCOMPARE(countRequests(vkbd, Command::BeginConfig), 1);
    QVERIFY(!h.window->context().assignments.pendingChanges());
    QVERIFY(h.window->button(kKeyA)->isMarked());
    // Each profile's key map is read straight from the keyboard over the window's own link and
    // decoded against the default layer; "A" in profile p must hold codes[p].
    DeviceLink& link = h.window->context().link;
    for (int p = 0; p < 3; ++p) {
        // kLayerBytes raw bytes per key map, copied into a LayerBytes for decodeLayer.
        std::uint8_t raw[kLayerBytes];
        QCOMPARE(cmdReadKeymap(link, raw, p), kDeviceOk);
        LayerBytes layer;
        std::copy(std::begin(raw), std::end(raw), layer.begin());
        const KeyEntry entry = decodeLayer(layer, h.app->keyboard.defaultLayer())[kSlotA];
        QCOMPARE(entry.kind, std::uint16_t{KIND_KEY});
        QCOMPARE(entry.value, std::uint32_t{codes[p]});
    }
}

void TestMainWindow::restoreOfBrokenFileChangesNothing() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    const std::string file = env.dir().file("broken.tpf");
    QFile broken(QString::fromStdString(file));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // 300 bytes of one repeated value, which the loader must reject; restore then shows the import
    // message and sends no BeginConfig.
    broken.write(QByteArray(300, '\x5a'));
    broken.close();
    vkbd.clearTrace();
    FileDialogs::setNextPath(QString::fromStdString(file));
    h.window->onCommand(msg::kCmdRestore);
    QVERIFY(MessageBoxes::shownTexts().contains(languageText(*h.app, "MAIN_PROMPT_INPORT")));
    QCOMPARE(countRequests(vkbd, Command::BeginConfig), 0);
}

void TestMainWindow::brokenSkinEndsTheStart_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("corrupt");  // false: missing
    // Missing rows copy the program folder without that file; corrupt rows copy everything and
    // then overwrite the file with text that is no picture.
    QTest::newRow("layout file missing") << QStringLiteral("Skins/Main.ini") << false;
    QTest::newRow("background missing") << QStringLiteral("Skins/main_bg.jpg") << false;
    QTest::newRow("state image missing") << QStringLiteral("Skins/main_over.jpg") << false;
    QTest::newRow("mask corrupt") << QStringLiteral("Skins/main_mask.bmp") << true;
    QTest::newRow("state image corrupt") << QStringLiteral("Skins/main_normal.jpg") << true;
}

void TestMainWindow::brokenSkinEndsTheStart() {
    QFETCH(QString, file);
    QFETCH(bool, corrupt);
    IsolatedEnvironment env;
    const QString folder = QString::fromStdString(env.dir().folder("program"));
    // The second argument lists files left out of the copy.
    QVERIFY(copyProgramFolder(folder, corrupt ? QStringList{} : QStringList{file}));
    if (corrupt) {
        QFile f(QDir(folder).filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    MainWindowHarness h(folder.toStdString());
    // initDialog is called directly, so the failure shows up as a StartResult with ok false and a
    // reason that is not empty.
    const StartResult started = h.window->initDialog();
    QVERIFY(!started.ok);
    QVERIFY2(!started.reason.isEmpty(), "the reason names what is wrong");
    QVERIFY(!h.window->isVisible());
}

void TestMainWindow::brokenLanguageFileShowsError() {
    IsolatedEnvironment env;
    const QString folder = QString::fromStdString(env.dir().folder("program"));
    // No device library in the folder: the keyboard is not the point here.
    QVERIFY(copyProgramFolder(folder, {QStringLiteral("libnexlink.so")}));
    QFile table(QDir(folder).filePath(QStringLiteral("Lang0409.ini")));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Six header bytes followed by 200 filler bytes make a table the program cannot read.
    table.write(QByteArray("\xff\xfe[\x00T\x00", 6) + QByteArray(200, '\x01'));
    table.close();
    MainWindowHarness h(folder.toStdString(), DeviceLibrary::Offline);
    // The language setting holds the same number as the broken file's name, so the start loads
    // that file.
    h.app->registry.writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
    QVERIFY(h.start(true).ok);
    // Each text looked up from the broken table comes out as #Error: the title, Help's tooltip and
    // Apply's caption.
    const QString error = QStringLiteral("#Error");
    QCOMPARE(h.window->windowTitle(), error);
    QCOMPARE(h.window->button(control::kHelp)->toolTip(), error);
    QCOMPARE(h.window->button(control::kApply)->text(), error);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
