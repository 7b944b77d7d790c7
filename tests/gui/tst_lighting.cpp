// The lighting panel in the main window against a real vkbd: what each control writes on the
// wire, which controls each effect shows, painting keys, user modes, the report rate and the
// flip view, the refresh when the keyboard changes its lighting, the effect preview's timer,
// and bad input from files and the keyboard.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyTables.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/ColourButtons.h"
#include "core/lighting/EffectTable.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelSwitch.h"
#include "core/lighting/LightingTransaction.h"
#include "core/lighting/UserModeFile.h"
#include "core/lighting/preview/EffectPreview.h"
#include "core/platform/Registry.h"
#include "gui/lighting/LightingPanel.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/PictureSlider.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"
#include "support/WireCommands.h"

using namespace tessera;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

constexpr int kKeyA = 1058;      // the "A" key
constexpr int kRightWin = 1087;  // shares the Fn key's colour slot
constexpr int kGKey1 = 1000;
constexpr int kEsc = 1022;
constexpr int kEnter = 1070;
constexpr int kSpace = 1090;

struct Write {
    int command;
    int offset;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Write&) const = default;
};
using Transaction = std::vector<Write>;

// The framed transactions in vkbd's trace since it was last cleared: the writes between each
// CMD_BEGIN_CONFIG and its CMD_END_CONFIG.
std::vector<Transaction> transactions(const VkbdProcess& vkbd) {
    std::vector<Transaction> all;
    bool open = false;
    for (const TraceLine& line : vkbd.trace()) {
        if (line.kind != '>') continue;
        const int command = line.command();
        if (command == kBegin) {
            all.emplace_back();
            open = true;
        } else if (command == kEnd) {
            open = false;
        } else if (open && (command == kWriteParam || command == kWriteColors)) {
            const int length = line.bytes[4];
            all.back().push_back({command,
                                  line.bytes[5] | line.bytes[6] << 8,
                                  {line.bytes.begin() + 8, line.bytes.begin() + 8 + length}});
        }
    }
    return all;
}

QString describe(const std::vector<Transaction>& sent) {
    QStringList out;
    for (const Transaction& t : sent) {
        QStringList writes;
        for (const Write& w : t) {
            QStringList bytes;
            for (std::uint8_t b : w.bytes) bytes << QString::number(b);
            writes << QStringLiteral("%1@%2[%3]").arg(w.command).arg(w.offset).arg(bytes.join(','));
        }
        out << "{" + writes.join(' ') + "}";
    }
    return out.join(' ');
}

int slotOf(int controlId) {
    if (controlId == kFnControlId) return kFnMatrixPosition;
    for (const KeyButton& key : KeyButtonTable) {
        if (key.controlId == controlId) return key.position;
    }
    return -1;
}

// Paints what the window has been asked to repaint, now: the event loop would also run the
// preview's timer, and a frame of the test's own would meet one of the program's.
void paintPendingUpdates(QWidget& window) {
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

// What the screen shows of the window (offscreen: its backing store), and the colour at a point
// of it in the window's coordinates, whatever the device pixel ratio.
QImage screenOf(const QWidget& window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window.winId(), 0, 0, window.width(), window.height())
        .toImage();
}
QColor colourAt(const QImage& screen, QPoint at) {
    return screen.pixelColor((QPointF(at) * screen.devicePixelRatio()).toPoint());
}

// The strongest of red, green and blue.
int hueOf(QColor c) {
    return c.red() >= c.green() && c.red() >= c.blue() ? 0 : c.green() >= c.blue() ? 1 : 2;
}

// A started window with its panel, against a vkbd in its own folder.
struct Fixture {
    explicit Fixture(const std::string& effects = {}) : vkbd(env.root()) {
        if (!effects.empty()) vkbd.ctl({"info", "effects", effects});
        started = h.start(true).ok;
        if (started) {
            h.window->showMainWindow();
            panel = h.window->findChild<LightingPanel*>();
        }
    }
    template <class W = QWidget>
    W* control(int id) const {
        return qobject_cast<W*>(panel->control(id));
    }
    void openPanel() {
        if (!panel->isOpen()) QTest::mouseClick(control(control::kPanelSwitch), Qt::LeftButton);
    }
    void selectEffect(int effect) {
        auto* list = control<QComboBox>(control::kEffectList);
        list->setCurrentIndex(h.window->context().lighting.effectTable().effectListIndex(effect));
    }
    // Moves a slider the way a mouse press at its position does.
    void moveSlider(int id, int position) {
        auto* slider = control<PictureSlider>(id);
        const int x = (2 * position + 1) * slider->width() / (2 * PictureSlider::kPositions);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    }
    void clickProfile(int profile) {
        QTest::mouseClick(h.window->button(control::kProfile1 + profile), Qt::LeftButton);
        QTRY_VERIFY(!h.window->runner().busy());
    }
    UserModeFile userModes(int profile) const {
        return UserModeFile::ofProfile(h.app->paths, profile);
    }

    IsolatedEnvironment env;
    VkbdProcess vkbd;
    MainWindowHarness h;
    bool started = false;
    LightingPanel* panel = nullptr;
};

}  // namespace

class TestLighting : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void eachControlWritesOneTransactionOnTheSelectedProfile();
    void visibilityFollowsTheEffect_data();
    void visibilityFollowsTheEffect();
    void paintingKeys();
    void userModesSelectRenameAndRecolour();
    void paintingAndBaseColourUndoAndRedo_data();
    void paintingAndBaseColourUndoAndRedo();
    void keyboardNotificationRefreshesThePanel();
    void effectListFollowsTheKeyboard();
    void profileButtonTurnsThePanel();
    void defaultButtonRestoresTheLightingDefaults();
    void storedOpenPanelHasItsSwitch();
    void previewRunsOnlyWhileOpenAndShown();
    void previewShowsTheEffectsColours_data();
    void previewShowsTheEffectsColours();
    void previewRepaintsOnlyTheKeysThatChanged();
    void textsFollowTheLanguage();
    void keyButtonChangesAreRepainted();
    void screenShowsEachKeyAsItDrawsItself();
    void flipViewToggles();
    void badInputIsShownSanely();
    void keyboardProfileKeyTurnsThePanelWithItsUserModes();
    void controlUsedDuringAReReadEndsAsTheKeyboardHoldsIt();
    void wheelDoesNotStepThroughTheEffects();
    void rgbBoxesSetTheColour();
};

void TestLighting::eachControlWritesOneTransactionOnTheSelectedProfile() {
    Fixture f;
    QVERIFY(f.started);
    struct Case {
        const char* name;
        int profile;
        std::function<void(Fixture&)> action;
        Transaction expected;
    };
    using namespace control;
    const Case cases[] = {
        {"brightness",
         2,
         [](Fixture& x) { x.moveSlider(kBrightnessSlider, 4); },
         {{kWriteParam, 85, {4}}}},
        {"speed fastest",
         0,
         [](Fixture& x) { x.moveSlider(kSpeedSlider, 4); },
         {{kWriteParam, 2, {0}}}},
        {"direction 0xFF",
         1,
         [](Fixture& x) { QTest::mouseClick(x.control(kDirectionButtonFirst), Qt::LeftButton); },
         {{kWriteParam, 45, {0xFF}}}},
        {"direction 0x00",
         1,
         [](Fixture& x) { QTest::mouseClick(x.control(kDirectionButtonSecond), Qt::LeftButton); },
         {{kWriteParam, 45, {0x00}}}},
        {"main colour from the palette",
         0,
         [](Fixture& x) { x.control<ColourPickerButton>(kMainColour)->pickFromPalette(0); },
         {{kWriteParam, 4, {0}}, {kWriteParam, 5, {255, 0, 0}}}},
        {"reactive colour from the dialog",
         2,
         [](Fixture& x) {
             ColourPickerButton::setNextDialogAnswer(QColor(1, 2, 3));
             x.control<ColourPickerButton>(kReactiveColour)->pickOther();
         },
         {{kWriteParam, 88, {0}}, {kWriteParam, 89, {1, 2, 3}}}},
        {"multi-colour back on",
         2,
         [](Fixture& x) { QTest::mouseClick(x.control(kMultiColour), Qt::LeftButton); },
         {{kWriteParam, 88, {1}}}},
        {"swatch blue",
         1,
         [](Fixture& x) { QTest::mouseClick(x.control(kSwatchRed + 3), Qt::LeftButton); },
         {{kWriteParam, 59, {3}}}},
        {"report rate 3",
         1,
         [](Fixture& x) { QTest::mouseClick(x.control(kReportRate3), Qt::LeftButton); },
         {{kWriteParam, 57, {2}}}},
        {"report rate 3 again",
         1,
         [](Fixture& x) { QTest::mouseClick(x.control(kReportRate3), Qt::LeftButton); },
         {{kWriteParam, 57, {2}}}},
        {"effect 2 with its colour flag",
         1,
         [](Fixture& x) { x.selectEffect(2); },
         {{kWriteParam, 42, {2}}, {kWriteParam, 46, {1}}}},
        {"effect 12 alone", 0, [](Fixture& x) { x.selectEffect(12); }, {{kWriteParam, 0, {12}}}},
    };
    for (const Case& c : cases) {
        if (f.h.app->keyboard.selectedProfile != c.profile) f.clickProfile(c.profile);
        QCOMPARE(f.h.app->keyboard.selectedProfile.load(), c.profile);
        f.openPanel();
        QTRY_VERIFY(f.panel->isOpen());
        f.vkbd.clearTrace();
        c.action(f);
        QTRY_VERIFY(!f.h.window->runner().busy());
        const std::vector<Transaction> sent = transactions(f.vkbd);
        QVERIFY2(sent.size() == 1 && sent.front() == c.expected,
                 qPrintable(QStringLiteral("%1: %2").arg(c.name, describe(sent))));
    }
    // A slider moved back to the value it holds sends nothing.
    f.vkbd.clearTrace();
    f.moveSlider(control::kSpeedSlider, 4);
    QVERIFY(transactions(f.vkbd).empty());
}

void TestLighting::visibilityFollowsTheEffect_data() {
    using namespace control;
    QTest::addColumn<int>("effect");
    QTest::addColumn<QList<int>>("shown");
    const QList<int> base = {kEffectList, kBrightnessLabel, kBrightnessSlider};
    const QList<int> speed = {kSpeedLabel, kSpeedSlider};
    const QList<int> direction = {kDirectionLabel, kDirectionButtonFirst, kDirectionButtonSecond};
    const QList<int> main = {kMainColourLabel, kMainColour, kMultiColourLabel, kMultiColour};
    const QList<int> reactive = {kReactiveColourLabel, kReactiveColour, kReactiveMultiColour,
                                 kReactiveMultiColourLabel};
    const QList<int> swatches = {kSwatchRed, kSwatchRed + 1, kSwatchRed + 2, kSwatchRed + 3};
    const QList<int> user = {kPaintColourLabel, kPaintColour, kBaseColourLabel, kBaseColour,
                             kToolLabel,        kToolPaint,   kToolBase,        kUserModeList};
    QTest::newRow("1") << 1 << base + speed + direction + main;
    QTest::newRow("4") << 4 << base + speed;
    QTest::newRow("6") << 6 << base + reactive;
    QTest::newRow("10") << 10 << base + speed + main;
    QTest::newRow("12") << 12 << base + speed + direction;
    QTest::newRow("16") << 16 << base + reactive;
    QTest::newRow("17") << 17 << base + swatches;
    QTest::newRow("18") << 18 << base + direction;
    QTest::newRow("20") << 20 << base + user;
    QTest::newRow("19 hides all") << 19 << QList<int>();
}

void TestLighting::visibilityFollowsTheEffect() {
    QFETCH(int, effect);
    QFETCH(QList<int>, shown);
    using namespace control;
    Fixture f("1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11,12,13,14");  // vkbd ctl reads hex: 1..20
    QVERIFY(f.started);
    const QList<int> ruled = {kEffectList,
                              kBrightnessLabel,
                              kBrightnessSlider,
                              kSpeedLabel,
                              kSpeedSlider,
                              kDirectionLabel,
                              kDirectionButtonFirst,
                              kDirectionButtonSecond,
                              kMainColourLabel,
                              kMainColour,
                              kMultiColourLabel,
                              kMultiColour,
                              kReactiveColourLabel,
                              kReactiveColour,
                              kReactiveMultiColour,
                              kReactiveMultiColourLabel,
                              kSwatchRed,
                              kSwatchRed + 1,
                              kSwatchRed + 2,
                              kSwatchRed + 3,
                              kPaintColourLabel,
                              kPaintColour,
                              kBaseColourLabel,
                              kBaseColour,
                              kToolLabel,
                              kToolPaint,
                              kToolBase,
                              kUserModeList,
                              1158,
                              1187,
                              1211};
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.selectEffect(effect);
    QTRY_VERIFY(!f.h.window->runner().busy());
    for (int id : ruled) {
        QVERIFY2(f.control(id)->isVisible() == shown.contains(id),
                 qPrintable(QStringLiteral("control %1 with effect %2").arg(id).arg(effect)));
    }
    if (effect == 12 || effect == 1) {
        const QString key = effect == 12 ? "CONTROL_BLFXLStaPic3" : "CONTROL_BLFXLStaPic2";
        const QRect expected = f.h.window->ini().rect(key);
        QCOMPARE(f.control(kDirectionButtonFirst)->pos(), expected.topLeft());
    }
    if (effect == 12 || effect == 18) {
        const QString first = f.control<PictureButton>(kDirectionButtonFirst)->pictureName();
        QVERIFY2(first.startsWith(effect == 12 ? "up" : "kuosan"), qPrintable(first));
    }
    // Closed, every ruled control hides whatever the effect.
    QTest::mouseClick(f.control(kPanelSwitch), Qt::LeftButton);
    QVERIFY(!f.panel->isOpen());
    for (int id : ruled) QVERIFY(!f.control(id)->isVisible());
}

void TestLighting::paintingKeys() {
    Fixture f;
    QVERIFY(f.started);
    KeyButtonPanel* keys = (&f.h.window->controls().keys());
    QSignalSpy editor(&f.h.window->events(), &MainWindowEvents::keyEditRequested);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    // Not on the user-defined effect: a click paints nothing and opens no editor.
    f.selectEffect(1);
    QTRY_VERIFY(!f.h.window->runner().busy());
    f.vkbd.clearTrace();
    QTest::mouseClick(keys->button(kKeyA), Qt::LeftButton);
    QVERIFY(transactions(f.vkbd).empty());
    QCOMPARE(editor.count(), 0);

    f.selectEffect(20);
    QTRY_VERIFY(!f.h.window->runner().busy());
    const QColor paint = ColourPickerButton::palette()[7];  // blue
    struct Case {
        int profile;
        int controlId;
    };
    for (const Case c : {Case{0, kKeyA}, Case{1, kFnControlId}, Case{2, kKeyA}}) {
        if (f.h.app->keyboard.selectedProfile != c.profile) {
            f.clickProfile(c.profile);
            f.openPanel();
            QTRY_VERIFY(f.panel->isOpen());
            f.selectEffect(20);
            QTRY_VERIFY(!f.h.window->runner().busy());
        }
        // Each profile's mode has its own paint colour.
        f.control<ColourPickerButton>(control::kPaintColour)->pickFromPalette(7);
        f.vkbd.clearTrace();
        QTest::mouseClick(keys->button(c.controlId), Qt::LeftButton);
        QTRY_VERIFY(!f.h.window->runner().busy());
        const int slot = slotOf(c.controlId);
        const std::vector<Transaction> sent = transactions(f.vkbd);
        const Transaction expected = {
            {kWriteColors,
             c.profile * 512 + 3 * slot,
             {static_cast<std::uint8_t>(paint.red()), static_cast<std::uint8_t>(paint.green()),
              static_cast<std::uint8_t>(paint.blue())}}};
        QVERIFY2(sent.size() == 1 && sent.front() == expected, qPrintable(describe(sent)));
        QCOMPARE(keys->button(c.controlId)->keyColour(), std::optional<QColor>(paint));
        const KeyColourEntry stored = f.userModes(c.profile).keyColour(0, slot);
        QCOMPARE(stored.colour, makeColour(static_cast<std::uint8_t>(paint.red()),
                                           static_cast<std::uint8_t>(paint.green()),
                                           static_cast<std::uint8_t>(paint.blue())));
        if (c.controlId == kFnControlId) {
            QCOMPARE(keys->button(kRightWin)->keyColour(), std::optional<QColor>(paint));
        }
    }
    // Painting on profile 2 left profile 0's file as profile 0 painted it, and profile 1's
    // "A" untouched.
    QCOMPARE(f.userModes(1).keyColour(0, slotOf(kKeyA)).colour,
             UserModeFile(UserModeFile::defaultFilePath(f.h.app->paths))
                 .keyColour(0, slotOf(kKeyA))
                 .colour);
    // A G key has no slot to paint: it opens the key editor, nothing goes to the keyboard.
    f.vkbd.clearTrace();
    QTest::mouseClick(keys->button(kGKey1), Qt::LeftButton);
    QCOMPARE(editor.count(), 1);
    QVERIFY(transactions(f.vkbd).empty());
}

void TestLighting::userModesSelectRenameAndRecolour() {
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.selectEffect(20);
    QTRY_VERIFY(!f.h.window->runner().busy());
    auto* modes = f.control<QComboBox>(control::kUserModeList);
    QCOMPARE(modes->count(), kUserModeCount);

    // Selecting mode 3 stores it and sends the whole page of the selected profile.
    f.vkbd.clearTrace();
    modes->activated(3);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(f.userModes(0).presentMode(), 3);
    std::vector<Transaction> sent = transactions(f.vkbd);
    QCOMPARE(sent.size(), std::size_t{1});
    QCOMPARE(sent.front().size(), std::size_t{8});
    QCOMPARE(sent.front().back().offset, 7 * 54);

    // Typing renames the current mode on every keystroke, in place.
    modes->lineEdit()->selectAll();
    QTest::keyClicks(modes->lineEdit(), QStringLiteral("Desk"));
    QCOMPARE(modes->itemText(3), QStringLiteral("Desk"));
    QCOMPARE(modes->count(), kUserModeCount);
    QCOMPARE(f.userModes(0).names()[3], std::string("Desk"));

    // A key painted with the base colour follows the next base colour; the same colour again
    // sends nothing.
    QTest::mouseClick(f.control(control::kToolBase), Qt::LeftButton);
    QCOMPARE(f.control<PictureButton>(control::kToolBase)->pictureName(), "user2down.bmp");
    QTest::mouseClick((&f.h.window->controls().keys())->button(kKeyA), Qt::LeftButton);
    QTRY_VERIFY(!f.h.window->runner().busy());
    ColourPickerButton::setNextDialogAnswer(QColor(10, 20, 30));
    f.vkbd.clearTrace();
    f.control<ColourPickerButton>(control::kBaseColour)->pickOther();
    QTRY_VERIFY(!f.h.window->runner().busy());
    sent = transactions(f.vkbd);
    QCOMPARE(sent.size(), std::size_t{1});
    QCOMPARE((&f.h.window->controls().keys())->button(kKeyA)->keyColour(),
             std::optional<QColor>(QColor(10, 20, 30)));
    QCOMPARE(f.userModes(0).keyColour(3, slotOf(kKeyA)).colour, makeColour(10, 20, 30));
    f.vkbd.clearTrace();
    ColourPickerButton::setNextDialogAnswer(QColor(10, 20, 30));
    f.control<ColourPickerButton>(control::kBaseColour)->pickOther();
    QTRY_VERIFY(!f.h.window->runner().busy());
    QVERIFY(transactions(f.vkbd).empty());
}

void TestLighting::paintingAndBaseColourUndoAndRedo_data() {
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
}

void TestLighting::paintingAndBaseColourUndoAndRedo() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("no Wayland seat here: no window is activated, so no shortcut reaches it");
    }
    QFETCH(QKeySequence, redo);
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.selectEffect(20);
    QTRY_VERIFY(!f.h.window->runner().busy());
    f.h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.h.window.get()));
    KeyButtonPanel& keys = f.h.window->controls().keys();
    const KeyColourModel& colours = f.h.window->context().colours;
    const auto page = [&] {
        const auto bytes = colours.pages().page(0);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const auto keyboardPages = [&] { return f.vkbd.ctl({"dump", "colors"}).output; };
    const auto undo = [&] {
        QTest::keySequence(f.h.window.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QTRY_VERIFY(!f.h.window->runner().busy());
    };
    const int mode = colours.currentMode();
    const Colour base = colours.settings().baseColour;
    const std::vector<std::uint8_t> original = page();
    const std::string keyboardOriginal = keyboardPages();

    // One stroke: press, a move within the key, release.
    QTest::mouseClick(f.control(control::kToolPaint), Qt::LeftButton);
    f.control<ColourPickerButton>(control::kPaintColour)->pickFromPalette(7);
    const QColor blue = ColourPickerButton::palette()[7];
    CPngButton* a = keys.button(kKeyA);
    const std::optional<QColor> aBefore = a->keyColour();
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(a, QPoint(a->width() / 2, a->height() / 2));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(a->width() / 2, a->height() / 2));
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(a->keyColour(), std::optional<QColor>(blue));
    const std::vector<std::uint8_t> painted = page();
    const std::string keyboardPainted = keyboardPages();

    ColourPickerButton::setNextDialogAnswer(QColor(10, 20, 30));
    f.control<ColourPickerButton>(control::kBaseColour)->pickOther();
    QTRY_VERIFY(!f.h.window->runner().busy());
    QVERIFY(page() != painted);  // keys of the mode follow the base colour
    QVERIFY(keyboardPages() != keyboardPainted);

    undo();
    undo();
    QCOMPARE(page(), original);
    QCOMPARE(keyboardPages(), keyboardOriginal);
    QCOMPARE(a->keyColour(), aBefore);
    QTest::keySequence(f.h.window.get(), redo);
    QTRY_VERIFY(!f.h.window->runner().busy());

    // As after the stroke: the page, the keyboard's page, the key buttons, the base colour
    // button and the mode's file.
    QCOMPARE(page(), painted);
    QCOMPARE(keyboardPages(), keyboardPainted);
    for (const ColourButton& button : colourButtons()) {
        const Colour expected = colours.buttonColour(0, button.controlId);
        QCOMPARE(
            keys.button(button.controlId)->keyColour(),
            std::optional<QColor>(QColor(redOf(expected), greenOf(expected), blueOf(expected))));
    }
    QCOMPARE(a->keyColour(), std::optional<QColor>(blue));
    QCOMPARE(colours.settings().baseColour, base);
    QCOMPARE(f.control<ColourPickerButton>(control::kBaseColour)->colour(),
             QColor(redOf(base), greenOf(base), blueOf(base)));
    QCOMPARE(f.userModes(0).settings(mode).baseColour, base);
    const KeyColourEntry storedA = f.userModes(0).keyColour(mode, slotOf(kKeyA));
    QCOMPARE(storedA.colour, makeColour(static_cast<std::uint8_t>(blue.red()),
                                        static_cast<std::uint8_t>(blue.green()),
                                        static_cast<std::uint8_t>(blue.blue())));
    QVERIFY(!storedA.followsBase);

    // The mode loaded anew from its file ends the history: undo changes and writes nothing.
    f.control<QComboBox>(control::kUserModeList)->activated(mode);
    QTRY_VERIFY(!f.h.window->runner().busy());
    const std::vector<std::uint8_t> loaded = page();
    f.vkbd.clearTrace();
    undo();
    QVERIFY(transactions(f.vkbd).empty());
    QCOMPARE(page(), loaded);
}

void TestLighting::keyboardNotificationRefreshesThePanel() {
    Fixture f;
    QVERIFY(f.started);
    QSignalSpy refreshed(f.panel, &LightingPanel::refreshed);
    // The keyboard changes its own lighting (here by a write the panel knows nothing of).
    LightingTransaction().param(1, {3}).param(15, {1}).send(*(&f.h.window->context().link));
    f.vkbd.ctl({"consumer", "0401"});
    QTRY_VERIFY(refreshed.count() >= 1);
    QCOMPARE(f.control<PictureSlider>(control::kBrightnessSlider)->position(), 3);
    QVERIFY(f.control<CPngButton>(control::kReportRate2)->isSelected());
    QVERIFY(!f.control<CPngButton>(control::kReportRate1)->isSelected());
}

void TestLighting::effectListFollowsTheKeyboard() {
    Fixture f;
    QVERIFY(f.started);
    auto* list = f.control<QComboBox>(control::kEffectList);
    QCOMPARE(list->count(), 19);
    QSignalSpy refreshed(f.panel, &LightingPanel::refreshed);
    f.vkbd.ctl({"info", "effects", "4,b,11"});  // hex: 4, 11, 17
    f.vkbd.ctl({"consumer", "0401"});
    QTRY_VERIFY(refreshed.count() >= 1);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(2), QString::fromStdString(f.h.app->lang.modeName("17")));
    // The keyboard's effect (1) is no longer offered: nothing is selected.
    QCOMPARE(list->currentIndex(), -1);
}

void TestLighting::profileButtonTurnsThePanel() {
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.vkbd.clearTrace();
    f.clickProfile(2);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(f.h.app->keyboard.selectedProfile.load(), 2);
    QVERIFY(!f.panel->isOpen());
    QCOMPARE(readPanelSwitchValue(f.h.app->paths.userIni), 0);
    // Profile 2's page went out, and the next write goes to profile 2.
    const std::vector<Transaction> sent = transactions(f.vkbd);
    QVERIFY(!sent.empty());
    QCOMPARE(sent.back().front().offset, 2 * 512);
    f.vkbd.clearTrace();
    QTest::mouseClick(f.control(control::kReportRate4), Qt::LeftButton);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(transactions(f.vkbd).front().front().offset, 2 * 42 + 15);
}

void TestLighting::defaultButtonRestoresTheLightingDefaults() {
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.selectEffect(12);
    f.moveSlider(control::kBrightnessSlider, 4);
    QTRY_VERIFY(!f.h.window->runner().busy());
    f.vkbd.clearTrace();
    MessageBoxes::setNextAnswer(Answer::Yes);
    QTest::mouseClick(f.h.window->button(control::kDefault), Qt::LeftButton);
    QTRY_VERIFY(!f.h.window->runner().busy());
    const std::vector<Transaction> sent = transactions(f.vkbd);
    // Effect 1 with the colour flag as it stood, the default user modes' page, the default
    // record, then the key apply.
    QVERIFY2(sent.size() >= 4, qPrintable(describe(sent)));
    QCOMPARE(sent[0], (Transaction{{kWriteParam, 0, {1}}, {kWriteParam, 4, {1}}}));
    QCOMPARE(sent[1].size(), std::size_t{8});
    QCOMPARE(sent[2].size(), std::size_t{1});
    QCOMPARE(sent[2][0].offset, 0);
    QCOMPARE(sent[2][0].bytes.size(), std::size_t{35});
    QCOMPARE(f.control<PictureSlider>(control::kBrightnessSlider)->position(), 2);
    QCOMPARE(f.control<QComboBox>(control::kEffectList)->currentIndex(), 0);
    QVERIFY(f.control<CPngButton>(control::kReportRate1)->isSelected());
}

void TestLighting::storedOpenPanelHasItsSwitch() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    std::filesystem::create_directories(h.app->paths.userFolder);
    QVERIFY(writePanelSwitch(h.app->paths.userIni, true));
    QVERIFY(h.start(true).ok);
    LightingPanel* panel = h.window->findChild<LightingPanel*>();
    QTRY_VERIFY(panel->isOpen());
    auto* toggle = qobject_cast<PictureButton*>(panel->control(control::kPanelSwitch));
    QVERIFY(toggle && toggle->isVisibleTo(h.window.get()));
    QCOMPARE(toggle->pictureName(), QStringLiteral("dengdown.bmp"));
    QVERIFY(!panel->previewRunning());  // the window is hidden
    h.window->showMainWindow();
    QVERIFY(panel->previewRunning());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!panel->isOpen());
    QCOMPARE(toggle->pictureName(), QStringLiteral("dengup.bmp"));
    QSignalSpy editor(&h.window->events(), &MainWindowEvents::keyEditRequested);
    QTest::mouseClick((&h.window->controls().keys())->button(kKeyA), Qt::LeftButton);
    QCOMPARE(editor.count(), 1);
}

void TestLighting::previewRunsOnlyWhileOpenAndShown() {
    Fixture f;
    QVERIFY(f.started);
    QVERIFY(!f.panel->previewRunning());
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    QVERIFY(f.panel->previewRunning());
    f.selectEffect(4);  // every key the same colour, moving along the rainbow
    QTRY_VERIFY(!f.h.window->runner().busy());
    CPngButton* a = (&f.h.window->controls().keys())->button(kKeyA);
    CPngButton* esc = (&f.h.window->controls().keys())->button(1022);
    QTRY_VERIFY(a->keyColour().has_value());
    const QColor first = *a->keyColour();
    QCOMPARE(esc->keyColour(), a->keyColour());
    QTRY_VERIFY(a->keyColour() != std::optional<QColor>(first));
    // The window shows it: the brighter edge at the key's foot is in the key's colour.
    const QImage shown = f.h.window->grab().toImage();
    const QPoint foot(a->geometry().center().x(), a->geometry().bottom() - 4);
    QCOMPARE(QColor(shown.pixel(foot)), *a->keyColour());
    // Hidden, the timer sleeps; shown again, it runs.
    f.h.window->hide();
    QVERIFY(!f.panel->previewRunning());
    f.h.window->showMainWindow();
    QVERIFY(f.panel->previewRunning());
    // Closed, it stops and the keys lose their colours.
    QTest::mouseClick(f.control(control::kPanelSwitch), Qt::LeftButton);
    QVERIFY(!f.panel->previewRunning());
    QVERIFY(!a->keyColour().has_value());
    // The wash leaves the cap's corner pixels as the unlit face shows them, and only those.
    const QImage unlit = f.h.window->grab().toImage();
    const QRect cap = a->geometry().adjusted(4, 3, -4, -6);
    for (const QPoint corner :
         {cap.topLeft(), cap.topRight(), cap.bottomLeft(), cap.bottomRight()}) {
        QCOMPARE(shown.pixel(corner), unlit.pixel(corner));
        const QPoint inside(corner.x() == cap.left() ? corner.x() + 1 : corner.x() - 1, corner.y());
        QVERIFY(shown.pixel(inside) != unlit.pixel(inside));
    }
}

// Frame after frame of the preview, the screen shows each key in the colour the effect gives
// it: the edge at the key's foot in that colour, the cap washed in its hue. The static effect's
// colours are known without the program (a preview of the test's own); a moving effect's
// keys show what the frame just gave them, so a key left out of a repaint stands out.
void TestLighting::previewShowsTheEffectsColours_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("multiColour");
    QTest::newRow("static, one colour") << 6 << false;
    QTest::newRow("static, many colours") << 6 << true;
    QTest::newRow("rainbow, every key at once") << 4 << false;
    QTest::newRow("twinkle, a few keys a frame") << 10 << true;
    QTest::newRow("ripple, a ring of keys a frame") << 13 << false;
}

void TestLighting::previewShowsTheEffectsColours() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("a Wayland client cannot read the screen's pixels");
    }
    QFETCH(int, effect);
    QFETCH(bool, multiColour);
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.selectEffect(effect);
    QTRY_VERIFY(!f.h.window->runner().busy());
    LightingState& state = f.h.window->context().lighting.state();
    state.multiColour = multiColour;
    state.mainColour = makeColour(0x20, 0xb0, 0x40);

    EffectPreview expected;
    const PreviewInput input{effect, 0, 0, 0, state.mainColour, multiColour};
    QCOMPARE(expected.previewTick(input), PreviewPaint::Colours);
    auto expectedColour = [&](int controlId) {
        for (const PreviewKeyColour& key : expected.keyColours())
            if (key.controlId == controlId)
                return QColor(redOf(key.colour), greenOf(key.colour), blueOf(key.colour));
        return QColor();
    };
    const bool moving = effect != 6;
    const int sampled[] = {kEsc, kKeyA, kEnter, kSpace, kFnControlId};
    KeyButtonPanel& keys = f.h.window->controls().keys();
    for (int frame = 0; frame < 6; ++frame) {
        f.panel->previewTick();
        paintPendingUpdates(*f.h.window);
        const QImage screen = screenOf(*f.h.window);
        for (const PreviewKeyColour& painted : expected.keyColours()) {
            const int id = painted.controlId;
            if (!moving &&
                std::find(std::begin(sampled), std::end(sampled), id) == std::end(sampled))
                continue;
            const CPngButton* key = keys.button(id);
            QVERIFY(key && key->keyColour());
            const QColor colour = moving ? *key->keyColour() : expectedColour(id);
            const QRect place = key->geometry();
            const QString where = QStringLiteral("frame %1, key %2").arg(frame).arg(id);
            QVERIFY2(colourAt(screen, {place.center().x(), place.bottom() - 4}) == colour,
                     qPrintable(where));
            // The wash shows the hue only where the light is bright enough to show at all.
            if (colour.value() > 0x80)
                QVERIFY2(hueOf(colourAt(screen, place.topLeft() + QPoint(6, 5))) == hueOf(colour),
                         qPrintable(where));
        }
    }
}

// A frame repaints the keys whose colour changed and nothing else of the keyboard: neither
// the keys between two changed ones nor any key when nothing changed; every key when all
// changed. The surface draws the keys: no key button paints itself.
void TestLighting::previewRepaintsOnlyTheKeysThatChanged() {
    Fixture f;
    QVERIFY(f.started);
    QVERIFY(QTest::qWaitForWindowExposed(f.h.window.get()));
    auto* surface = f.h.window->findChild<QWidget*>(QStringLiteral("keyboardSurface"));
    QVERIFY(surface);
    KeyButtonPanel& keys = f.h.window->controls().keys();
    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    surface->installEventFilter(&recorder);
    struct KeyPaints : QObject {
        QStringList keys;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) keys << watched->objectName();
            return false;
        }
    } keyPaints;
    std::vector<int> keyButtons{kFnControlId};
    for (const KeyButton& key : KeyButtonTable) keyButtons.push_back(key.controlId);
    keyButtons.insert(keyButtons.end(), GKeyButtonTable.begin(), GKeyButtonTable.end());
    for (const int id : keyButtons) keys.button(id)->installEventFilter(&keyPaints);
    std::vector<KeyButtonPanel::KeyLight> frame;
    for (const KeyButton& key : KeyButtonTable) frame.push_back({key.controlId, QColor(Qt::blue)});
    keys.showKeyColours(frame);
    paintPendingUpdates(*f.h.window);
    std::vector<int> everyKey;
    for (const KeyButton& key : KeyButtonTable) everyKey.push_back(key.controlId);
    const struct {
        const char* name;
        std::vector<int> changed;
    } frames[] = {
        {"one key", {kKeyA}},
        {"two keys far apart", {kEsc, kEnter}},
        {"the same colours again", {}},
        {"every key", everyKey},
    };
    QColor next(Qt::red);
    for (const auto& c : frames) {
        next = next == QColor(Qt::red) ? QColor(Qt::green) : QColor(Qt::red);
        for (KeyButtonPanel::KeyLight& light : frame) {
            if (std::find(c.changed.begin(), c.changed.end(), light.controlId) != c.changed.end())
                light.colour = next;
        }
        recorder.painted = QRegion();
        keys.showKeyColours(frame);
        paintPendingUpdates(*f.h.window);
        QVERIFY2(keyPaints.keys.isEmpty(), qPrintable(keyPaints.keys.join(QLatin1Char(' '))));
        for (const KeyButton& key : KeyButtonTable) {
            const bool changed =
                std::find(c.changed.begin(), c.changed.end(), key.controlId) != c.changed.end();
            const QPoint middle = keys.button(key.controlId)->geometry().center() - surface->pos();
            QVERIFY2(recorder.painted.contains(middle) == changed,
                     qPrintable(QStringLiteral("%1: key %2").arg(c.name).arg(key.controlId)));
        }
    }
}

// The program's language changes while the panel is open: the switch's caption, every label
// and the effect list's names come from the new language's tables.
void TestLighting::textsFollowTheLanguage() {
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    const LanguageTables& lang = f.h.app->lang;
    const int before = lang.languageIndex();
    const int after = before == 1 ? 0 : 1;  // Simplified Chinese, or English from it
    const std::pair<int, const char*> labels[] = {
        {control::kPanelSwitchLabel, "Deng"},  {control::kBrightnessLabel, "Light"},
        {control::kSpeedLabel, "Speed"},       {control::kDirectionLabel, "FX"},
        {control::kMainColourLabel, "Color"},  {control::kMultiColourLabel, "DC"},
        {control::kPaintColourLabel, "Color"}, {control::kBaseColourLabel, "JColor"},
        {control::kToolLabel, "Tool"},
    };
    auto* list = f.control<QComboBox>(control::kEffectList);
    const EffectTable table = f.h.window->context().lighting.effectTable();
    QCOMPARE(list->count(), table.size());
    auto effectName = [&](int listIndex, int language) {
        return QString::fromStdString(
            lang.modeName(std::to_string(table.effectAt(listIndex)), language));
    };
    for (const auto& [id, key] : labels) {
        QCOMPARE(f.control<QLabel>(id)->text(),
                 QString::fromStdString(lang.lightText(key, before)));
        QVERIFY2(lang.lightText(key, before) != lang.lightText(key, after), key);
    }
    for (int i = 0; i < list->count(); ++i) {
        QCOMPARE(list->itemText(i), effectName(i, before));
        QVERIFY(effectName(i, before) != effectName(i, after));
    }

    // As the program's settings switch it: the stored choice, then the message.
    f.h.app->registry.writeDword(kAppKeyPath, "dwLanguageId", kSupportedLanguageIds[after]);
    QCOMPARE(f.h.window->dispatch(msg::kLang, msg::kLangTag, static_cast<quint32>(after)), 1u);
    QTRY_VERIFY(!f.h.window->runner().busy());
    for (const auto& [id, key] : labels) {
        QCOMPARE(f.control<QLabel>(id)->text(), QString::fromStdString(lang.lightText(key, after)));
    }
    QCOMPARE(list->count(), table.size());
    for (int i = 0; i < list->count(); ++i) QCOMPARE(list->itemText(i), effectName(i, after));
    QVERIFY(f.panel->isOpen());
}

// The key buttons are drawn by the keyboard surface above them: a change of a button's face,
// mark or caption repaints its place there, or the window would go on showing the old one.
void TestLighting::keyButtonChangesAreRepainted() {
    Fixture f;
    QVERIFY(f.started);
    auto* surface = f.h.window->findChild<QWidget*>(QStringLiteral("keyboardSurface"));
    QVERIFY(surface);
    CPngButton* a = (&f.h.window->controls().keys())->button(kKeyA);
    CPngButton* g1 = (&f.h.window->controls().keys())->button(kGKey1);
    struct PaintCounter : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } counter;
    surface->installEventFilter(&counter);
    const struct {
        const char* name;
        CPngButton* key;
        std::function<void()> change;
    } changes[] = {
        {"mark", a, [&] { a->setMarked(!a->isMarked()); }},
        {"selection", a, [&] { a->setSelected(!a->isSelected()); }},
        {"disabled", a, [&] { a->setEnabled(!a->isEnabled()); }},
        {"caption", g1, [&] { g1->setText(QStringLiteral("Z9")); }},
        {"press", a, [&] { QTest::mousePress(a, Qt::LeftButton); }},
        {"release", a, [&] { QTest::mouseRelease(a, Qt::LeftButton); }},
    };
    for (const auto& c : changes) {
        QCoreApplication::processEvents();
        counter.painted = QRegion();
        c.change();
        const QRect place = c.key->geometry().translated(-surface->pos());
        QTRY_VERIFY2(counter.painted.contains(place.center()), c.name);
    }
}

// What reaches the screen after a change of key colours, a change of face or both is what
// the key draws by itself: nothing of the earlier colour or face stays behind, neither
// where the colour washes the cap nor at the edge along its foot.
void TestLighting::screenShowsEachKeyAsItDrawsItself() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("a Wayland client cannot read the screen's pixels");
    }
    Fixture f;
    QVERIFY(f.started);
    KeyButtonPanel& keys = f.h.window->controls().keys();
    CPngButton* a = keys.button(kKeyA);
    CPngButton* g1 = keys.button(kGKey1);
    auto show = [&](std::optional<QColor> colour) {
        const KeyButtonPanel::KeyLight lights[] = {{kKeyA, colour}, {kGKey1, colour}};
        keys.showKeyColours(lights);
    };
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    const struct {
        const char* name;
        std::function<void()> change;
        std::optional<QColor> lit;
    } changes[] = {
        {"lit", [&] { show(red); }, red},
        {"another colour", [&] { show(blue); }, blue},
        {"selected while lit", [&] { a->setSelected(true); }, blue},
        {"pressed while lit", [&] { QTest::mousePress(g1, Qt::LeftButton); }, blue},
        {"released", [&] { QTest::mouseRelease(g1, Qt::LeftButton); }, blue},
        {"colour and face at once",
         [&] {
             show(green);
             a->setSelected(false);
         },
         green},
        {"unlit", [&] { show(std::nullopt); }, std::nullopt},
    };
    auto onScreen = [&](const CPngButton* key) {
        const QPoint at = key->mapTo(f.h.window.get(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(f.h.window->winId(), at.x(), at.y(), key->width(), key->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto byItself = [](CPngButton* key) {
        return key->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The strongest of red, green and blue.
    auto hue = [](QColor c) {
        return c.red() >= c.green() && c.red() >= c.blue() ? 0 : c.green() >= c.blue() ? 1 : 2;
    };
    for (const auto& c : changes) {
        c.change();
        for (CPngButton* key : {a, g1}) {
            QTRY_VERIFY2(onScreen(key) == byItself(key), c.name);
            if (!c.lit) continue;
            // Its own drawing could be stale as well: the edge at the foot is the colour, the
            // cap takes on its hue.
            const QImage shown = onScreen(key);
            QCOMPARE(shown.pixelColor(key->width() / 2, key->height() - 5), *c.lit);
            QVERIFY2(hue(shown.pixelColor(6, 5)) == hue(*c.lit), c.name);
        }
    }
}

void TestLighting::flipViewToggles() {
    Fixture f;
    QVERIFY(f.started);
    CPngButton* f1 = (&f.h.window->controls().keys())->button(1010);
    QVERIFY(f1->isEnabled());
    QTest::mouseClick(f.control(control::kFlip2), Qt::LeftButton);
    QVERIFY(!f1->isEnabled());
    QCOMPARE(f.h.app->settings.getString("PROFILES", "Flip", "0"), std::string("1"));
    QTest::mouseClick(f.control(control::kFlip1), Qt::LeftButton);
    QVERIFY(f1->isEnabled());
    QCOMPARE(f.h.app->settings.getString("PROFILES", "Flip", "0"), std::string("0"));
}

void TestLighting::badInputIsShownSanely() {
    Fixture f;
    QVERIFY(f.started);
    // RGB boxes: above 255 and below 0 are held at the ends, text without a number stays.
    struct RgbCase {
        const char* typed;
        const char* shown;
    };
    auto* red = f.control<QLineEdit>(1208);
    for (const RgbCase c :
         {RgbCase{"300", "255"}, RgbCase{"-7", "0"}, RgbCase{"12", "12"}, RgbCase{"x", "x"}}) {
        red->clear();
        QTest::keyClicks(red, QString::fromLatin1(c.typed));
        QCOMPARE(red->text(), QString::fromLatin1(c.shown));
    }

    // A brightness of 9 and a speed of 7 from the keyboard: the sliders sit at their ends and
    // the keyboard's values stay until the user moves a slider.
    QSignalSpy refreshed(f.panel, &LightingPanel::refreshed);
    LightingTransaction().param(1, {9}).param(2, {7}).send(*(&f.h.window->context().link));
    f.vkbd.ctl({"consumer", "0401"});
    QTRY_VERIFY(refreshed.count() >= 1);
    QCOMPARE(f.control<PictureSlider>(control::kBrightnessSlider)->position(), 4);
    QCOMPARE(f.control<PictureSlider>(control::kSpeedSlider)->position(), 0);
    QCOMPARE(f.h.window->context().lighting.state().brightness, 9);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    f.vkbd.clearTrace();
    f.moveSlider(control::kBrightnessSlider, 4);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(transactions(f.vkbd).size(), std::size_t{1});

    // A hand-edited, truncated user-mode file: colours outside 0..255 held at the ends, a
    // missing key red, the names the file has, no write lost afterwards.
    const std::string path = f.userModes(0).path();
    {
        std::ofstream out(path, std::ios::trunc);
        out << "[PRESENTMODE]\nmode=12\n[MODENAME]\n0=Evening\n[Mode0]\ntool=7\njcolor=300,-5,20\n"
            << slotOf(kKeyA) << "=0,0,999,0\n[Mode1";
    }
    f.selectEffect(20);
    QTRY_VERIFY(!f.h.window->runner().busy());
    f.clickProfile(1);
    f.clickProfile(0);
    QTRY_VERIFY(!f.h.window->runner().busy());
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    auto* modes = f.control<QComboBox>(control::kUserModeList);
    QCOMPARE(modes->itemText(0), QStringLiteral("Evening"));
    QCOMPARE(modes->currentIndex(), 0);
    QCOMPARE(f.control<ColourPickerButton>(control::kBaseColour)->colour(), QColor(255, 0, 20));
    KeyButtonPanel* keys = (&f.h.window->controls().keys());
    QCOMPARE(keys->button(kKeyA)->keyColour(), std::optional<QColor>(QColor(0, 0, 255)));
    QCOMPARE(keys->button(1059)->keyColour(), std::optional<QColor>(QColor(255, 0, 0)));
    // Tool 7 paints nothing and sends nothing.
    f.vkbd.clearTrace();
    QTest::mouseClick(keys->button(kKeyA), Qt::LeftButton);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QVERIFY(transactions(f.vkbd).empty());
}

// The keyboard's own profile key: it switches to profile 1 and reports 0x0401. The panel
// turns to profile 1 as its profile button would: profile 1's mode names and current mode,
// and profile 1's page sent, so a later base-colour click recolours profile 1's mode.
void TestLighting::keyboardProfileKeyTurnsThePanelWithItsUserModes() {
    Fixture f;
    QVERIFY(f.started);
    UserModeFile second = f.userModes(1);
    QVERIFY(second.setPresentMode(5));
    QVERIFY(second.setName(5, "Night"));
    QVERIFY(second.saveKeyColour(5, slotOf(kKeyA), makeColour(0, 0, 200), false));
    auto* modes = f.control<QComboBox>(control::kUserModeList);
    QCOMPARE(modes->currentIndex(), f.userModes(0).presentMode());

    QSignalSpy refreshed(f.panel, &LightingPanel::refreshed);
    f.vkbd.clearTrace();
    f.vkbd.ctl({"info", "active", "1"});
    f.vkbd.ctl({"consumer", "0401"});
    QTRY_VERIFY(refreshed.count() >= 1);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(f.h.app->keyboard.selectedProfile.load(), 1);
    QCOMPARE(modes->currentIndex(), 5);
    QCOMPARE(modes->currentText(), QStringLiteral("Night"));
    // Profile 1's page went out, with the mode's colour for A.
    std::vector<std::uint8_t> page(512);
    for (const Transaction& t : transactions(f.vkbd)) {
        for (const Write& w : t) {
            if (w.command != kWriteColors || w.offset < 512 || w.offset >= 1024) continue;
            std::copy(w.bytes.begin(), w.bytes.end(), page.begin() + (w.offset - 512));
        }
    }
    const auto a = static_cast<std::size_t>(3 * slotOf(kKeyA));
    const bool pageSent = page[a] == 0 && page[a + 1] == 0 && page[a + 2] == 200;
    QVERIFY2(pageSent, qPrintable(describe(transactions(f.vkbd))));
}

// 100 ms per report: 1000 Hz is clicked while a re-read the keyboard asked for is under way.
// The write goes out after the read; the window must end showing what the keyboard holds.
void TestLighting::controlUsedDuringAReReadEndsAsTheKeyboardHoldsIt() {
    Fixture f;
    QVERIFY(f.started);
    TransactionRunner& runner = f.h.window->runner();
    QTRY_VERIFY(!runner.busy());
    QCOMPARE(f.h.window->context().lighting.state().reportRate, 0);
    f.vkbd.ctl({"latency", "64"});  // hexadecimal: 100 ms
    // The 0x0401 path runs two transactions: following a profile switch, then the re-read.
    int started = 0;
    bool clicked = false;
    const QMetaObject::Connection watch =
        connect(&runner, &TransactionRunner::busyChanged, this, [&](bool busy) {
            if (!busy || ++started != 2) return;
            QTimer::singleShot(0, this, [&] {
                QTest::mouseClick(f.control(control::kReportRate4), Qt::LeftButton);
                clicked = true;
            });
        });
    QSignalSpy refreshed(f.panel, &LightingPanel::refreshed);
    f.vkbd.ctl({"consumer", "0401"});
    QTRY_VERIFY_WITH_TIMEOUT(clicked && refreshed.count() >= 1 && !runner.busy(), 20000);
    disconnect(watch);
    f.vkbd.ctl({"latency", "0"});
    LightingBlock keyboard;
    QCOMPARE(keyboard.read(f.h.window->context().link), 0);
    QCOMPARE(keyboard.state().reportRate, 3);
    QCOMPARE(f.h.window->context().lighting.state().reportRate, 3);
    QVERIFY(f.control<CPngButton>(control::kReportRate4)->isSelected());
    QVERIFY(!f.control<CPngButton>(control::kReportRate1)->isSelected());
}

// A wheel notch over the effect list, focused or not, writes nothing, as the arrow keys.
void TestLighting::wheelDoesNotStepThroughTheEffects() {
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    QTRY_VERIFY(!f.h.window->runner().busy());
    auto* list = f.control<QComboBox>(control::kEffectList);
    const int before = list->currentIndex();
    f.vkbd.clearTrace();
    for (const QPoint angle : {QPoint(0, -120), QPoint(0, 120), QPoint(0, -120)}) {
        QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
    }
    QTRY_VERIFY(!f.h.window->runner().busy());
    QCOMPARE(list->currentIndex(), before);
    QVERIFY(transactions(f.vkbd).empty());
}

// The RGB boxes show the effect's colour; Return, or leaving the box, sets the typed colour
// as the colour button would: multi-colour off, then the colour, in one transaction.
void TestLighting::rgbBoxesSetTheColour() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QSKIP("no Wayland seat here: no window is activated, so no field has the keyboard focus");
    }
    Fixture f;
    QVERIFY(f.started);
    f.openPanel();
    QTRY_VERIFY(f.panel->isOpen());
    QTRY_VERIFY(!f.h.window->runner().busy());
    std::array<QLineEdit*, 3> rgb = {f.control<QLineEdit>(1208), f.control<QLineEdit>(1209),
                                     f.control<QLineEdit>(1210)};
    const Colour shown = f.h.window->context().lighting.state().mainColour;
    QCOMPARE(rgb[0]->text(), QString::number(redOf(shown)));
    QCOMPARE(rgb[2]->text(), QString::number(blueOf(shown)));

    f.h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.h.window.get()));
    const std::uint8_t green = greenOf(shown), blue = blueOf(shown);
    f.vkbd.clearTrace();
    rgb[0]->setFocus();
    rgb[0]->selectAll();
    QTest::keyClicks(rgb[0], "16");
    QTest::keyClick(rgb[0], Qt::Key_Return);
    QTRY_VERIFY(!f.h.window->runner().busy());
    std::vector<Transaction> sent = transactions(f.vkbd);
    QCOMPARE(sent.size(), std::size_t{1});
    QCOMPARE(sent[0], (Transaction{{kWriteParam, 4, {0}}, {kWriteParam, 5, {16, green, blue}}}));
    QCOMPARE(f.control<ColourPickerButton>(control::kMainColour)->colour(),
             QColor(16, green, blue));

    // Leaving a box sets it too; leaving one unchanged, or with no number in it, sends nothing.
    f.vkbd.clearTrace();
    rgb[1]->setFocus();
    rgb[1]->selectAll();
    QTest::keyClicks(rgb[1], "32");
    rgb[2]->setFocus();
    QTRY_VERIFY(!f.h.window->runner().busy());
    rgb[1]->setFocus();
    rgb[2]->setFocus();
    rgb[2]->selectAll();
    QTest::keyClicks(rgb[2], "x");
    rgb[0]->setFocus();
    QTRY_VERIFY(!f.h.window->runner().busy());
    sent = transactions(f.vkbd);
    QCOMPARE(sent.size(), std::size_t{1});
    QCOMPARE(sent[0].back(), (Write{kWriteParam, 5, {16, 32, blue}}));
    QCOMPARE(f.h.window->context().lighting.state().mainColour, makeColour(16, 32, blue));

    // The user-mode list takes names as long as the file gives back whole.
    f.selectEffect(20);
    QTRY_VERIFY(!f.h.window->runner().busy());
    QLineEdit* name = f.control<QComboBox>(control::kUserModeList)->lineEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QString(kMaxUserModeNameChars + 3, 'm'));
    const int mode = f.control<QComboBox>(control::kUserModeList)->currentIndex();
    QCOMPARE(name->text().size(), qsizetype(kMaxUserModeNameChars));
    QCOMPARE(
        QString::fromStdString(
            f.userModes(f.h.app->keyboard.selectedProfile).names()[static_cast<std::size_t>(mode)]),
        name->text());
}

QTEST_MAIN(TestLighting)
#include "tst_lighting.moc"
