// The key editor window on its own: the program folder's real skin and language tables, a
// working profile in this process, key events carrying native scan codes as the desktop
// sends them, and message boxes answered through their seam.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <fstream>
#include <memory>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"
#include "core/profiles/WorkingProfileStore.h"
#include "gui/keyeditor/ActionListModel.h"
#include "gui/keyeditor/Tessera_DlgComposite.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"

using namespace tessera;
using namespace tessera::composite;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

constexpr int kProfile = 0;
constexpr KeySlot kSlotA = 0x01E;
constexpr KeySlot kSlotG9 = 264;
constexpr int kButtonA = 1058;
constexpr int kButtonG9 = 1143;
constexpr int kGKeyButton1 = 1000;
// Native keycodes (Linux input code + 8) as X11 and Wayland report them.
constexpr quint32 kNativeA = 30 + 8;
constexpr quint32 kNativeB = 48 + 8;
constexpr quint32 kNativeLeftShift = 42 + 8;
constexpr quint32 kNativeLeftCtrl = 29 + 8;
constexpr quint32 kNativeReturn = 28 + 8;
constexpr quint32 kNativeVolumeUp = 115 + 8;
constexpr quint32 kNativePower = 116 + 8;
constexpr quint32 kNativeSleep = 142 + 8;

// One editor window over a working profile, with the program folder's files.
struct EditorFixture {
    EditorFixture() {
        app = std::make_unique<AppServices>(PathTable::forExecutable(programFolder() + "/tessera"));
        dialog = std::make_unique<Tessera_DlgComposite>(
            nullptr, QString::fromStdString(app->paths.compositeIni),
            QString::fromStdString(app->paths.skinFolder), app->working, app->lang, app->settings);
        const SkinLoadResult loaded = dialog->initDialog();
        ok = loaded.ok;
        reason = loaded.reason;
        dialog->setClock([this] { return now; });
    }
    // One thread: the test sets up and reads the profile itself, outside its lock.
    WorkingProfile& working() { return *app->working.lock(); }
    QString text(const char* key) const { return QString::fromStdString(app->lang.text(key)); }
    KeyEntry& entry(KeySlot slot) {
        return working().entries[static_cast<std::size_t>(kProfile * kKeyEntriesPerBlock + slot)];
    }
    void openKey(KeySlot slot = kSlotA, int control = kButtonA,
                 std::optional<LayerBytes> defaultLayer = {}) {
        dialog->openFor(EditorTarget{slot, control, false, kProfile, defaultLayer});
    }
    void openMacros() { dialog->openFor(EditorTarget{kSlotG9, kButtonG9, true, kProfile, {}}); }
    // Recording with its pauses and one macro of two actions, the editor opened (on the macros
    // or on key A) and active, so that its shortcuts reach it.
    bool openActiveWithAMacro(bool onMacros);
    void click(int id) { dialog->button(id)->click(); }

    // A key event as the desktop delivers it to the focused widget of the editor.
    void key(QEvent::Type type, quint32 native, Qt::Key qtKey = Qt::Key_unknown,
             bool autoRepeat = false) {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != dialog.get()) target = dialog.get();
        QKeyEvent event(type, qtKey, Qt::NoModifier, native, 0, 0, QString(), autoRepeat);
        QApplication::sendEvent(target, &event);
    }
    // A key that types text, as the desktop delivers it to the widget with the focus.
    void type(QWidget* target, quint32 native, Qt::Key qtKey, const QString& text) {
        for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(t, qtKey, Qt::NoModifier, native, 0, 0, text);
            QApplication::sendEvent(target, &event);
        }
    }
    void tap(quint32 native, std::uint64_t pressAt, std::uint64_t releaseAt) {
        now = pressAt;
        key(QEvent::KeyPress, native);
        now = releaseAt;
        key(QEvent::KeyRelease, native);
    }
    std::vector<MacroAction> actions() const { return dialog->model().actions(); }
    // Ctrl (and Shift) with `qtKey` as the desktop delivers them: the modifiers' own presses
    // carry their native codes and reach the editor before the shortcut runs.
    void shortcut(Qt::Key qtKey, bool shift = false) {
        key(QEvent::KeyPress, kNativeLeftCtrl, Qt::Key_Control);
        if (shift) key(QEvent::KeyPress, kNativeLeftShift, Qt::Key_Shift);
        QTest::keyClick(dialog.get(), qtKey,
                        Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier));
        if (shift) key(QEvent::KeyRelease, kNativeLeftShift, Qt::Key_Shift);
        key(QEvent::KeyRelease, kNativeLeftCtrl, Qt::Key_Control);
    }

    IsolatedEnvironment env;
    std::unique_ptr<AppServices> app;
    std::unique_ptr<Tessera_DlgComposite> dialog;
    std::uint64_t now = 1000;
    bool ok = false;
    QString reason;
};

// What Apply would store.
struct EditState {
    std::uint16_t kind = 0;
    KeyCode key = kNoKey;
    std::vector<MacroRecord> macros;
    bool operator==(const EditState&) const = default;
};

EditState editState(const CompositeEditor& m) {
    return {m.pageKind(), m.capturedKey(), m.macros()};
}

MacroRecord macroOf(std::uint16_t number, std::u16string name, std::size_t actions = 0) {
    MacroRecord m;
    m.number = number;
    m.name = std::move(name);
    for (std::size_t i = 0; i < actions; ++i) {
        m.actions.push_back({10, 0x01E, static_cast<std::uint16_t>(i % 2)});
    }
    return m;
}

// The action list's cell editor at `row`, `column`, opened as a double click opens it;
// nullptr when the cell takes no editing.
QWidget* openCellEditor(QTableView& view, int row, int column) {
    const QModelIndex cell = view.model()->index(row, column);
    view.edit(cell);
    return view.indexWidget(cell);
}

// The cell editor's value taken and the editor closed, as when the focus moves on.
void closeCellEditor(QTableView& view, QWidget* editor) {
    emit view.itemDelegate()->commitData(editor);
    emit view.itemDelegate()->closeEditor(editor);
}

bool EditorFixture::openActiveWithAMacro(bool onMacros) {
    app->settings.setString("PROFILES", text("MACRO_ACTION_RECORD_DELAY").toStdString(), "1");
    working().macros = {macroOf(1, u"one", 2)};
    onMacros ? openMacros() : openKey();
    return QTest::qWaitForWindowActive(dialog.get());
}

}  // namespace

class TestComposite : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void capturesAKeyAndApplies();
    void pagesShowTheirControlsAndImages_data();
    void pagesShowTheirControlsAndImages();
    void returnAndEscapeAreSwallowed();
    void recordsWithDelaysAndShowsTheCount();
    void inPlaceEditsKeepTheirLimits();
    void badInputIsRefusedAndNothingIsLost();
    void recordDelayChoiceIsStored();
    void heldKeyRecordsOnePressAndOneRelease();
    void typingADelayStopsTheRecording();
    void keyCellOfAMouseOrMediaActionKeepsIt();
    void undoAndRedoStepThroughEdits();
    void undoWhileRecordingTakesTheRecordingBack();
    void keysTheKeyboardCannotTakeAreRefused();
    void macroOnlyEditorHasItsOwnTitle();
    void onScreenKeyboard();
    void languageChangeRelabels();
    void screenshots();
};

void TestComposite::capturesAKeyAndApplies() {
    EditorFixture f;
    QVERIFY2(f.ok, qPrintable(f.reason));
    QSignalSpy applied(f.dialog.get(), &Tessera_DlgComposite::applied);
    QSignalSpy closed(f.dialog.get(), &Tessera_DlgComposite::closedFor);
    f.openKey();
    QVERIFY(f.dialog->isVisible());
    auto* field = qobject_cast<QLineEdit*>(f.dialog->control(kKeyField));
    QVERIFY(field->text().isEmpty());
    QVERIFY(!f.dialog->button(kApply)->isEnabled());

    // A volume key goes on to the desktop; "B" is captured.
    f.key(QEvent::KeyPress, kNativeVolumeUp);
    QVERIFY(field->text().isEmpty());
    f.key(QEvent::KeyPress, kNativeB);
    f.key(QEvent::KeyRelease, kNativeB);
    QCOMPARE(field->text(), f.text("IDS_KEYBOARD_B"));
    QVERIFY(f.dialog->button(kApply)->isEnabled());
    QCOMPARE(f.entry(kSlotA).kind, KIND_DEFAULT);  // nothing stored before Apply

    f.click(kApply);
    QCOMPARE(applied.count(), 1);
    QCOMPARE(f.entry(kSlotA).kind, KIND_KEY);
    QCOMPARE(f.entry(kSlotA).value, 0x030u);
    QVERIFY(!f.dialog->button(kApply)->isEnabled());

    // Mouse mode: the list takes over from the key field.
    f.dialog->control(kMouseMode)->setFocus();
    qobject_cast<QAbstractButton*>(f.dialog->control(kMouseMode))->click();
    QVERIFY(!field->isEnabled());
    qobject_cast<QListWidget*>(f.dialog->control(kMouseList))->setCurrentRow(1);
    f.click(kOk);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toInt(), kButtonA);
    QCOMPARE(f.entry(kSlotA).value, uint(kMouseRight));

    // Cancel forgets what was chosen.
    f.openKey();
    f.click(kPageMedia);
    f.click(kCancel);
    QCOMPARE(f.entry(kSlotA).kind, KIND_KEY);
    QCOMPARE(applied.count(), 2);
}

void TestComposite::pagesShowTheirControlsAndImages_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("images");
    QTest::newRow("single key") << kPageKey << kKeyField << kActionList << "key_";
    QTest::newRow("macro") << kPageMacro << kActionList << kMediaList << "macro_";
    QTest::newRow("multimedia") << kPageMedia << kMediaList << kFunctionList << "media_";
    QTest::newRow("function key") << kPageFunction << kFunctionList << kKeyField << "function_";
}

void TestComposite::pagesShowTheirControlsAndImages() {
    QFETCH(int, page);
    QFETCH(int, shown);
    QFETCH(int, hidden);
    QFETCH(QString, images);
    EditorFixture f;
    QVERIFY2(f.ok, qPrintable(f.reason));
    f.entry(kSlotA) = {KIND_MEDIA, 0, 4, 0, 0};  // so that every page button works
    f.openKey();
    f.click(page);
    QVERIFY(f.dialog->control(shown)->isVisible());
    QVERIFY(!f.dialog->control(hidden)->isVisible());
    QCOMPARE(f.dialog->imageSet(), images);
    QVERIFY(f.dialog->button(page)->isSelected());
    QVERIFY(f.dialog->button(kApply)->isEnabled() == (page != kPageMedia));

    // Opened for G9, only macros can be edited.
    f.dialog->reject();
    f.openMacros();
    QCOMPARE(f.dialog->imageSet(), QStringLiteral("macro2_"));
    for (const int id : {kPageKey, kPageMedia, kPageFunction, kClear}) {
        QVERIFY(!f.dialog->button(id)->isEnabled());
    }
    QVERIFY(f.dialog->button(kPageMacro)->isEnabled());
}

void TestComposite::returnAndEscapeAreSwallowed() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.working().macros = {macroOf(1, u"one")};
    f.openMacros();
    QSignalSpy closed(f.dialog.get(), &Tessera_DlgComposite::closedFor);
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        f.key(QEvent::KeyPress, kNativeReturn, k);
        QTest::keyClick(f.dialog->control(kMacroList), k);
        QTest::keyClick(f.dialog.get(), k);
    }
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(qobject_cast<QComboBox*>(f.dialog->control(kMacroList))->count(), 1);
}

void TestComposite::recordsWithDelaysAndShowsTheCount() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.app->settings.setString("PROFILES", f.text("MACRO_ACTION_RECORD_DELAY").toStdString(), "1");
    f.openMacros();
    QVERIFY(!f.dialog->button(kRecord)->isEnabled());  // no macro yet
    f.click(kAddMacro);
    auto* list = qobject_cast<QComboBox*>(f.dialog->control(kMacroList));
    QCOMPARE(list->currentText(), f.text("MACRO_NEW_PREFIX") + "1");

    f.now = 5000;
    f.click(kRecord);
    QVERIFY(f.dialog->model().recording());
    QCOMPARE(f.dialog->button(kRecord)->text(), f.text("MACRO_ACTION_STOP_RECORD"));
    QVERIFY(!list->isEnabled() && !f.dialog->button(kAddMacro)->isEnabled());
    // Shift held over "A": auto-repeat of the held key records nothing.
    f.now = 5100;
    f.key(QEvent::KeyPress, kNativeLeftShift);
    f.now = 5250;
    f.key(QEvent::KeyPress, kNativeLeftShift, Qt::Key_Shift, true);
    f.tap(kNativeA, 5400, 5480);
    f.now = 5700;
    f.key(QEvent::KeyRelease, kNativeLeftShift);
    f.key(QEvent::KeyPress, kNativeVolumeUp);  // reaches the desktop, not the macro
    f.now = 7300;
    f.dialog->recordStatus()->setText({});
    f.click(kRecord);
    QVERIFY(!f.dialog->model().recording());
    QCOMPARE(f.dialog->button(kRecord)->text(), f.text("A_RECORD"));

    const std::vector<MacroAction> expected = {
        {300, 0x02A, 0}, {80, 0x01E, 0}, {220, 0x01E, 1}, {0, 0x02A, 1}};
    QCOMPARE(f.actions(), expected);
    QVERIFY(f.dialog->recordStatus()->text().startsWith("4"));
    auto* view = f.dialog->actionView();
    QCOMPARE(view->model()->rowCount(), 4);
    QCOMPARE(view->model()->index(1, 0).data().toString(), f.text("IDS_KEYBOARD_A"));
    QCOMPARE(view->model()->index(2, 1).data().toString(), QStringLiteral("  \u2191"));
    QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("300 ms"));
    QCOMPARE(view->currentIndex().row(), 3);  // the last recorded row is selected

    // Reorder: the released Shift to the top keeps its own delay.
    f.click(kMoveTop);
    QCOMPARE(f.actions().front(), (MacroAction{0, 0x02A, 1}));
    QCOMPARE(view->currentIndex().row(), 0);
    f.click(kApply);
    QCOMPARE(f.working().macros.size(), 1u);
    QCOMPARE(f.working().macros[0].actions.size(), 4u);
    QCOMPARE(f.entry(kSlotG9).kind, KIND_MACRO);
    QCOMPARE(f.entry(kSlotG9).value, 1u);
}

void TestComposite::inPlaceEditsKeepTheirLimits() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.working().macros = {macroOf(1, u"one", 2)};
    f.openMacros();
    QTableView* view = f.dialog->actionView();
    auto edit = [&](int row, int column, const QVariant& value) {
        QWidget* editor = openCellEditor(*view, row, column);
        if (!editor) return false;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(value.toString());
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findData(value));
        }
        closeCellEditor(*view, editor);
        return true;
    };
    QVERIFY(edit(0, ActionListModel::DelayColumn, QStringLiteral("125")));
    QCOMPARE(f.actions()[0].delay, 120u);
    QVERIFY(MessageBoxes::shownTexts().isEmpty());
    QVERIFY(edit(0, ActionListModel::DelayColumn, QStringLiteral("50000")));
    QCOMPARE(f.actions()[0].delay, 40000u);
    QCOMPARE(MessageBoxes::shownTexts(),
             QStringList{f.text("MACRO_ACTION_ERR_DELAY_MAX").replace("%d", "40000")});
    QVERIFY(edit(1, ActionListModel::KeyColumn, 1));  // list code 1: "B"
    QCOMPARE(f.actions()[1].key, KeyCode{0x030});
    QVERIFY(edit(1, ActionListModel::DirectionColumn, false));
    QCOMPARE(f.actions()[1].isRelease, 0);
    QVERIFY(f.dialog->button(kApply)->isEnabled());
}

void TestComposite::badInputIsRefusedAndNothingIsLost() {
    EditorFixture f;
    QVERIFY(f.ok);
    for (std::uint16_t n = 1; n <= 100; ++n) {
        f.working().macros.push_back(macroOf(n, u"macro" + std::u16string(1, u'a' + n % 26), 3));
    }
    f.entry(0x010) = {KIND_MACRO, 1, 1, 0, 0};  // "Q" plays macro 1
    f.openMacros();
    f.click(kAddMacro);
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{f.text("MACRO_ERR_MAX").replace("%d", "100")});
    QCOMPARE(f.dialog->model().macros().size(), 100u);

    // Deleting a macro a key plays asks first; No keeps it.
    MessageBoxes::clearShownTexts();
    f.click(kDeleteMacro);
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{f.text("MACRO_DELETE_CONFIRM_OF_KEYS")});
    QCOMPARE(f.dialog->model().macros().size(), 100u);

    // A name longer than 249 characters cannot be typed.
    auto* list = qobject_cast<QComboBox*>(f.dialog->control(kMacroList));
    QTest::keyClicks(list->lineEdit(), QString(260, 'n'));
    QCOMPARE(f.dialog->model().current()->name.size(), kMaxMacroNameChars);
    QCOMPARE(list->itemText(0).size(), qsizetype(kMaxMacroNameChars));

    // A repeat count out of range is rewritten.
    auto* count = qobject_cast<QLineEdit*>(f.dialog->control(kRepeatCount));
    count->selectAll();
    QTest::keyClicks(count, "300");
    QCOMPARE(count->text(), QStringLiteral("255"));

    // Clearing asks; No keeps the actions.
    MessageBoxes::clearShownTexts();
    f.click(kClearActions);
    QCOMPARE(f.actions().size(), 3u);
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{f.text("MACRO_ACTION_CLEAR_CONFIRM")});
}

void TestComposite::recordDelayChoiceIsStored() {
    EditorFixture f;
    QVERIFY(f.ok);
    const std::string entry = f.text("MACRO_ACTION_RECORD_DELAY").toStdString();
    f.working().macros = {macroOf(1, u"one")};
    f.openMacros();
    auto* check = qobject_cast<QCheckBox*>(f.dialog->control(kRecordDelay));
    QVERIFY(!check->isChecked());
    QCOMPARE(f.app->settings.getString("PROFILES", entry, "absent"), std::string("0"));
    check->click();
    QCOMPARE(f.app->settings.getString("PROFILES", entry, "absent"), std::string("1"));
    f.dialog->reject();
    f.openMacros();
    QVERIFY(check->isChecked());
    // Fixed pauses without it.
    check->click();
    f.click(kRecord);
    f.tap(kNativeA, 1100, 9100);
    f.click(kRecord);
    QCOMPARE(f.actions().front().delay, 50u);
}

// Qt repeats a held key as release/press pairs, both marked as auto-repeat, until the real
// release: 1.5 s of "B" is one press and one release with the time it was held.
void TestComposite::heldKeyRecordsOnePressAndOneRelease() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.app->settings.setString("PROFILES", f.text("MACRO_ACTION_RECORD_DELAY").toStdString(), "1");
    f.working().macros = {macroOf(1, u"held")};
    f.openMacros();
    f.now = 1000;
    f.click(kRecord);
    f.now = 1100;
    f.key(QEvent::KeyPress, kNativeB, Qt::Key_B);
    for (f.now = 1600; f.now < 2600; f.now += 33) {
        f.key(QEvent::KeyRelease, kNativeB, Qt::Key_B, true);
        f.key(QEvent::KeyPress, kNativeB, Qt::Key_B, true);
    }
    f.now = 2600;
    f.key(QEvent::KeyRelease, kNativeB, Qt::Key_B);
    f.click(kRecord);
    const std::vector<MacroAction> expected = {{1500, 0x030, 0}, {0, 0x030, 1}};
    QCOMPARE(f.actions(), expected);
}

// Double-clicking a delay cell while recording and typing "250": the recording stops as the
// cell editor opens, and the digits go into the cell, not into the macro.
void TestComposite::typingADelayStopsTheRecording() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.working().macros = {macroOf(1, u"one", 2)};
    f.openMacros();
    f.click(kRecord);
    QVERIFY(f.dialog->model().recording());
    QTableView* view = f.dialog->actionView();
    auto* cell = qobject_cast<QLineEdit*>(openCellEditor(*view, 0, ActionListModel::DelayColumn));
    QVERIFY(cell);
    QVERIFY(!f.dialog->model().recording());
    QCOMPARE(f.dialog->button(kRecord)->text(), f.text("A_RECORD"));
    cell->selectAll();
    f.type(cell, 3 + 8, Qt::Key_2, "2");
    f.type(cell, 6 + 8, Qt::Key_5, "5");
    f.type(cell, 11 + 8, Qt::Key_0, "0");
    QCOMPARE(cell->text(), QStringLiteral("250"));
    closeCellEditor(*view, cell);
    QCOMPARE(f.actions().size(), 2u);
    QCOMPARE(f.actions()[0].delay, 250u);
}

// Three edits (a captured key, the macro page, a recording), undone back to the opening and
// redone two steps; a new edit then leaves nothing to redo, and Apply nothing to undo.
void TestComposite::undoAndRedoStepThroughEdits() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("no Wayland seat here: no window is activated, so no shortcut reaches it");
    }
    EditorFixture f;
    QVERIFY(f.ok);
    QVERIFY(f.openActiveWithAMacro(false));
    auto state = [&] { return editState(f.dialog->model()); };
    const EditState start = state();
    // Nothing to undo: the Ctrl pressed for the shortcut is not taken as A's function.
    f.shortcut(Qt::Key_Z);
    QVERIFY(state() == start);

    f.tap(kNativeB, 1000, 1050);
    QCOMPARE(f.dialog->model().capturedKey(), KeyCode{0x030});
    const EditState first = state();
    f.click(kPageMacro);
    QCOMPARE(f.dialog->model().pageKind(), KIND_MACRO);
    const EditState second = state();
    f.now = 2000;
    f.click(kRecord);
    f.tap(kNativeA, 2100, 2200);
    f.now = 2300;
    f.click(kRecord);
    QCOMPARE(f.actions().size(), 4u);
    const EditState third = state();
    QVERIFY(first != start && second != first && third != second);

    for (int i = 0; i < 3; ++i) f.shortcut(Qt::Key_Z);
    QVERIFY(state() == start);
    QVERIFY(!f.dialog->button(kApply)->isEnabled());
    QCOMPARE(f.dialog->imageSet(), QStringLiteral("key_"));
    f.shortcut(Qt::Key_Y);
    QVERIFY(state() == first);
    f.shortcut(Qt::Key_Z, true);
    QVERIFY(state() == second);
    QCOMPARE(f.dialog->imageSet(), QStringLiteral("macro_"));

    // Typing a name is one step; the recording can no longer be redone.
    auto* name = qobject_cast<QComboBox*>(f.dialog->control(kMacroList))->lineEdit();
    QTest::keyClicks(name, "ab");
    const EditState renamed = state();
    QVERIFY(renamed.macros[0].name != u"one");
    f.shortcut(Qt::Key_Y);
    QVERIFY(state() == renamed);
    f.shortcut(Qt::Key_Z);
    QVERIFY(state() == second);
    f.shortcut(Qt::Key_Z, true);
    QVERIFY(state() == renamed);

    f.click(kApply);
    f.shortcut(Qt::Key_Z);
    QVERIFY(state() == renamed);
    QVERIFY(!f.dialog->button(kApply)->isEnabled());
}

// Ctrl+Z while recording ends the recording and takes it back; Ctrl+Y brings it back
// without the Ctrl held for the shortcut.
void TestComposite::undoWhileRecordingTakesTheRecordingBack() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("no Wayland seat here: no window is activated, so no shortcut reaches it");
    }
    EditorFixture f;
    QVERIFY(f.ok);
    QVERIFY(f.openActiveWithAMacro(true));
    const std::vector<MacroAction> before = f.actions();
    f.now = 1000;
    f.click(kRecord);
    f.tap(kNativeA, 1100, 1200);
    f.now = 1500;
    f.shortcut(Qt::Key_Z);
    QVERIFY(!f.dialog->model().recording());
    QCOMPARE(f.dialog->button(kRecord)->text(), f.text("A_RECORD"));
    QCOMPARE(f.actions(), before);
    f.shortcut(Qt::Key_Y);
    std::vector<MacroAction> recorded = before;
    recorded.back().delay = 100;  // the pause from the start to A
    recorded.insert(recorded.end(), {{100, 0x01E, 0}, {0, 0x01E, 1}});
    QCOMPARE(f.actions(), recorded);
}

// A macro action of a mouse button or a multimedia key has no place in the key-choice list:
// its cell editor starts on the action's own key, and closing it unchosen changes nothing.
void TestComposite::keyCellOfAMouseOrMediaActionKeepsIt() {
    EditorFixture f;
    QVERIFY(f.ok);
    MacroRecord macro = macroOf(1, u"mixed");
    macro.actions = {{10, kMouseLeft, 0}, {10, 0x130, 1}};  // left button, volume up
    f.working().macros = {macro};
    f.openMacros();
    QTableView* view = f.dialog->actionView();
    for (int row = 0; row < 2; ++row) {
        auto* keys =
            qobject_cast<QComboBox*>(openCellEditor(*view, row, ActionListModel::KeyColumn));
        QVERIFY(keys);
        QCOMPARE(keys->currentText(),
                 view->model()->index(row, ActionListModel::KeyColumn).data().toString());
        closeCellEditor(*view, keys);
    }
    QCOMPARE(f.actions(), macro.actions);
    QVERIFY(!f.dialog->button(kApply)->isEnabled());
}

// Power and Sleep have no code the keyboard can send: capturing them is refused with the
// reason. A key the keyboard's default layer has no position for (here bank B's G15) cannot
// be assigned: Apply says so and stores nothing for it.
void TestComposite::keysTheKeyboardCannotTakeAreRefused() {
    EditorFixture f;
    QVERIFY(f.ok);
    LayerBytes layer = BuiltInDefaultLayer;
    setLayerEntry(layer, 6, {kEntryGKey, kGKeySub, 1});  // G1 has a position, G15 none
    f.openKey(kSlotA, kButtonA, layer);
    auto* field = qobject_cast<QLineEdit*>(f.dialog->control(kKeyField));
    for (const quint32 native : {kNativePower, kNativeSleep}) {
        MessageBoxes::clearShownTexts();
        f.key(QEvent::KeyPress, native);
        f.key(QEvent::KeyRelease, native);
        QCOMPARE(MessageBoxes::shownTexts(), QStringList{f.text("KEY_ERR_CANNOT_SEND")});
        QVERIFY(field->text().isEmpty());
        QVERIFY(!f.dialog->button(kApply)->isEnabled());
    }
    f.click(kCancel);

    struct Case {
        KeySlot slot;
        bool stored;
    };
    for (const Case c : {Case{256, true}, Case{270, false}}) {
        MessageBoxes::clearShownTexts();
        f.openKey(c.slot, kGKeyButton1, layer);
        f.key(QEvent::KeyPress, kNativeB);
        f.key(QEvent::KeyRelease, kNativeB);
        f.click(kOk);
        QCOMPARE(f.entry(c.slot).kind, c.stored ? KIND_KEY : KIND_DEFAULT);
        QCOMPARE(MessageBoxes::shownTexts(),
                 c.stored ? QStringList{} : QStringList{f.text("KEY_ERR_NO_PLACE")});
    }
}

void TestComposite::macroOnlyEditorHasItsOwnTitle() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.openMacros();
    QCOMPARE(f.dialog->windowTitle(), f.text("MACRO_EDIT_TISHI"));
    f.click(kCancel);
    f.openKey();
    QCOMPARE(f.dialog->windowTitle(), f.text("KEY_SETTING_TISHI"));
}

void TestComposite::onScreenKeyboard() {
    EditorFixture f;
    QVERIFY(f.ok);
    TempDir bin;
    const std::string started = bin.file("started");
    {
        std::ofstream script(bin.file("onboard"));
        script << "#!/bin/sh\n: > '" << started << "'\n";
    }
    QFile::setPermissions(QString::fromStdString(bin.file("onboard")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.openKey();
    f.env.set("PATH", bin.file("empty"));
    f.click(kOnScreenKeyboard);
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{f.text("COMPOSITE_NO_OSK")});
    f.env.set("PATH", bin.path());
    MessageBoxes::clearShownTexts();
    f.click(kOnScreenKeyboard);
    QTRY_VERIFY(QFile::exists(QString::fromStdString(started)));
    QVERIFY(MessageBoxes::shownTexts().isEmpty());
}

void TestComposite::languageChangeRelabels() {
    EditorFixture f;
    QVERIFY(f.ok);
    f.openKey();
    const QString chinese = QString::fromStdString(f.app->lang.text("SINGLE_KEY", 1));
    QVERIFY(chinese != f.text("SINGLE_KEY"));
    f.dialog->applyLanguage(1);
    QCOMPARE(f.dialog->button(kPageKey)->text(), chinese);
    QCOMPARE(qobject_cast<QListWidget*>(f.dialog->control(kFunctionList))->item(0)->text(),
             QString::fromStdString(f.app->lang.text("FUNC_KEY_DESC1", 1)));
}

// The four pages as pictures for the documentation, when TESSERA_SCREENSHOTS names a folder.
void TestComposite::screenshots() {
    const QString folder = qEnvironmentVariable("TESSERA_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("TESSERA_SCREENSHOTS is not set");
    EditorFixture f;
    QVERIFY(f.ok);
    f.working().macros = {macroOf(1, u"Build and run"), macroOf(2, u"Greeting")};
    f.entry(kSlotA) = {KIND_KEY, 0, 0x030, 0, 0};
    f.openKey();
    QVERIFY(f.dialog->grab().save(folder + "/editor-key.png"));
    f.click(kPageMacro);
    f.click(kRecord);
    f.now = 1100;
    f.key(QEvent::KeyPress, kNativeLeftShift);
    f.tap(kNativeA, 1240, 1330);
    f.now = 1420;
    f.key(QEvent::KeyRelease, kNativeLeftShift);
    f.tap(kNativeB, 1700, 1810);
    f.click(kRecord);
    QVERIFY(f.dialog->grab().save(folder + "/editor-macro.png"));
    f.click(kPageMedia);
    QVERIFY(f.dialog->grab().save(folder + "/editor-media.png"));
    f.click(kPageFunction);
    QVERIFY(f.dialog->grab().save(folder + "/editor-function.png"));
}

QTEST_MAIN(TestComposite)
#include "tst_composite.moc"
