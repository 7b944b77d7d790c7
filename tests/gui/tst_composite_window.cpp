// The key editor opened from the main window against a real vkbd: what a click opens, the
// button drawn pressed meanwhile, a recorded macro and a remapped key reaching the
// keyboard's wire through the main window's Apply, and the editor closing when the
// keyboard goes away.

#include <QLineEdit>
#include <QtTest>

#include "core/device/Commands.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"
#include "core/macros/MacroStream.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileWindows.h"
#include "gui/keyeditor/Tessera_DlgComposite.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

// Native scan codes for the synthetic key events; each is a key code plus 8, and the same codes 30
// (0x01E) and 48 (0x030) appear as key values in the layer and macro checks below.
constexpr int kButtonA = 1058;
constexpr int kButtonG9 = 1143;
constexpr KeySlot kSlotG9 = 264;
constexpr quint32 kNativeA = 30 + 8;
constexpr quint32 kNativeB = 48 + 8;

// The bytes of every request with this command, in order, from the payloads at their
// offsets.
std::vector<std::uint8_t> bytesSent(const VkbdProcess& vkbd, Command command,
                                    std::size_t from = 0) {
    // Reassembles the payloads of all outgoing ('>') requests for one command into one buffer:
    // byte 4 holds the payload length, bytes 5–6 a little-endian offset, and the payload starts at
    // byte 8. For example, 0x10 and 0x01 at bytes 5–6 with length 16 write bytes 272–287. Gaps
    // stay zero, and a later request overwrites any overlap.
    std::vector<std::uint8_t> bytes;
    for (const TraceLine& line : vkbd.trace()) {
        if (line.kind != '>' || line.command() != static_cast<int>(command)) continue;
        const std::size_t length = line.bytes[4];
        const std::size_t offset = (line.bytes[5] | (line.bytes[6] << 8)) - from;
        if (bytes.size() < offset + length) bytes.resize(offset + length);
        std::copy_n(line.bytes.begin() + 8, length, bytes.begin() + static_cast<long>(offset));
    }
    return bytes;
}

// Delivers the key to the focused widget when it lies inside the window, else to the window
// itself. Qt::Key_unknown leaves the native scan code as the only thing identifying the key.
void sendKey(QWidget* window, QEvent::Type type, quint32 native) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window) target = window;
    QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, native, 0, 0);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class TestCompositeWindow : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test, so message texts from one test never reach the next, and any question
    // box is answered No.
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void keyClickRemapsAKeyOnTheKeyboard();
    void recordedMacroReachesTheKeyboardAndComesBack();
    void editorClosesWhenTheKeyboardGoesAway();
};

void TestCompositeWindow::keyClickRemapsAKeyOnTheKeyboard() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    CPngButton* keyA = h.window->button(kButtonA);
    keyA->click();
    Tessera_DlgComposite* editor = h.window->findChild<Tessera_DlgComposite*>();
    QVERIFY(editor && editor->isVisible());
    // The clicked key stays drawn pressed while its editor is open.
    QVERIFY(keyA->isDown());
    QCOMPARE(h.window->context().profiles.windows.openCompositeEditors(), 1);
    QCOMPARE(editor->imageSet(), QStringLiteral("key_"));
    // The buttons with an icon on their left keep their captions clear of it.
    for (int id : {composite::kApply, composite::kOk, composite::kCancel, composite::kClear,
                   composite::kRecord}) {
        // 24 pixels is the room kept for the icon; the id goes into the failure message.
        QVERIFY2(editor->button(id)->captionRect().left() >= 24, qPrintable(QString::number(id)));
    }

    // Pressing and releasing key B inside the editor is what assigns B to key A.
    sendKey(editor, QEvent::KeyPress, kNativeB);
    sendKey(editor, QEvent::KeyRelease, kNativeB);
    // Nothing is pending for the main window until the editor is accepted with Ok.
    QVERIFY(!h.window->button(control::kApply)->isEnabled());
    editor->button(composite::kOk)->click();
    QVERIFY(!editor->isVisible());
    QVERIFY(!keyA->isDown());
    QCOMPARE(h.window->context().profiles.windows.openCompositeEditors(), 0);
    // Stored, shown, and pending for the main window's Apply.
    QVERIFY(h.window->button(control::kApply)->isEnabled());
    QVERIFY(keyA->isMarked());

    // Only the requests sent by Apply are left in the trace.
    vkbd.clearTrace();
    h.window->onCommand(control::kApply);
    const std::vector<std::uint8_t> layer = bytesSent(vkbd, Command::WriteKeymap, 0);
    // Apply writes the whole layer, not just the changed entry.
    QCOMPARE(layer.size(), kLayerBytes);
    LayerBytes sent{};
    std::copy(layer.begin(), layer.end(), sent.begin());
    // "A"'s place in the layer is where the keyboard's default layer has it.
    const LayerBytes defaults = h.app->keyboard.defaultLayer();
    // The position is searched in the default layer rather than fixed, so the check holds for any
    // matrix order; the QVERIFY after the loop fails if key 0x01E is absent.
    int positionA = 0;
    while (positionA < kMatrixPositions &&
           !(layerEntryAt(defaults, positionA) == layerEntryOfKey(0x01E))) {
        ++positionA;
    }
    QVERIFY(positionA < kMatrixPositions);
    QCOMPARE(layerEntryAt(sent, positionA), layerEntryOfKey(0x030));
    // A successful write leaves nothing pending.
    QVERIFY(!h.window->button(control::kApply)->isEnabled());
}

void TestCompositeWindow::recordedMacroReachesTheKeyboardAndComesBack() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    // The 150 in the first action equals 190 − 40, the time between press and release on the fake
    // clock below.
    const std::vector<MacroAction> recorded = {{150, 0x01E, 0}, {0, 0x01E, 1}};
    {
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        h.window->onCommand(control::kMacro);
        Tessera_DlgComposite* editor = h.window->findChild<Tessera_DlgComposite*>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->imageSet(), QStringLiteral("macro2_"));
        QVERIFY(h.window->button(control::kMacro)->isDown());  // the button that opened it
        std::uint64_t now = 0;
        // The editor reads time from this clock, so the recorded delay is exact rather than
        // measured.
        editor->setClock([&now] { return now; });
        editor->button(composite::kAddMacro)->click();
        // Turning on delay recording is what makes the 150 appear in the actions.
        qobject_cast<QAbstractButton*>(editor->control(composite::kRecordDelay))->click();
        editor->button(composite::kRecord)->click();
        now = 40;
        sendKey(editor, QEvent::KeyPress, kNativeA);
        now = 190;
        sendKey(editor, QEvent::KeyRelease, kNativeA);
        editor->button(composite::kRecord)->click();
        QCOMPARE(editor->model().actions(), recorded);
        editor->button(composite::kOk)->click();

        vkbd.clearTrace();
        h.window->onCommand(control::kApply);
        MacroRecord expected;
        expected.number = 1;
        // A new macro's name is the language's prefix followed by its number.
        expected.name = languageText(*h.app, "MACRO_NEW_PREFIX").toStdU16String() + u"1";
        expected.actions = recorded;
        const std::vector<MacroRecord> macros = {expected};
        QCOMPARE(bytesSent(vkbd, Command::WriteMacro), *encodeMacroStream(macros, true));

        std::vector<KeyEntry> table(kKeyEntriesPerBlock);
        // Button G9's slot is expected to hold macro number 1; every other entry comes from the
        // default layer through encodeLayer.
        table[kSlotG9] = {KIND_MACRO, 1, 1, 0, 0};
        const std::uint16_t numbers[] = {1};
        const LayerBytes layer = encodeLayer(0, table, numbers, h.app->keyboard.defaultLayer());
        QCOMPARE(bytesSent(vkbd, Command::WriteKeymap),
                 std::vector<std::uint8_t>(layer.begin(), layer.end()));
    }
    // A new start of the program reads it back from the keyboard.
    MainWindowHarness again;
    QVERIFY(again.start(true).ok);
    // The second start has no local profile of its own, so what it holds is what it read back from
    // the keyboard.
    const WorkingProfile read = again.app->working.copy();
    QCOMPARE(read.macros.size(), std::size_t{1});
    QCOMPARE(read.macros[0].actions, recorded);
    QCOMPARE(read.entries[kSlotG9].kind, KIND_MACRO);
    QCOMPARE(read.entries[kSlotG9].value, 1u);
}

void TestCompositeWindow::editorClosesWhenTheKeyboardGoesAway() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    h.window->button(kButtonA)->click();
    Tessera_DlgComposite* editor = h.window->findChild<Tessera_DlgComposite*>();
    QVERIFY(editor->isVisible());
    // While it is open a second key opens nothing.
    h.window->button(kButtonG9)->click();
    QCOMPARE(editor->editedControl(), kButtonA);

    QCOMPARE(vkbd.ctl({"unplug"}).exitCode, 0);
    // The test waits until the keyboard side sees no device before checking the window.
    QTRY_COMPARE(h.app->keyboard.lastDeviceCount.load(), 0);
    QVERIFY(h.settle());
    // The editor closes asynchronously, so QTRY polls until it is hidden.
    QTRY_VERIFY(!editor->isVisible());
    QVERIFY(!h.window->button(kButtonA)->isDown());
    // The unsaved edit is dropped along with the editor.
    QVERIFY(!h.window->context().assignments.pendingChanges());
    // Without a known profile a key opens nothing and says why.
    h.window->button(kButtonA)->click();
    QVERIFY(!editor->isVisible());
    // Exactly one message is shown, naming the missing active profile.
    QCOMPARE(MessageBoxes::shownTexts(),
             QStringList{languageText(*h.app, "MAIN_NO_ACTIVE_PROFILE")});
}

QTEST_MAIN(TestCompositeWindow)
#include "tst_composite_window.moc"
