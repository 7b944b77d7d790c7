// The main window without a mouse and through assistive technology, against a real vkbd: Tab
// and Shift+Tab, the arrow keys across the key grid, Return on a key, Ctrl+1..3, and the
// names and descriptions a screen reader reads.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QSet>
#include <QTabBar>
#include <QtTest>

#include "core/keys/ControlIds.h"
#include "core/keys/KeyEntry.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileWindows.h"
#include "gui/app/CAboutDlg.h"
#include "gui/keyeditor/Tessera_DlgComposite.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/service/HistoryPage.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

constexpr int kEsc = 1022;
constexpr int kOne = 1030;
constexpr int kQ = 1044;
constexpr int kW = 1045;
constexpr int kA = 1058;
constexpr int kS = 1059;
constexpr quint32 kNativeB = 48 + 8;  // the X11 key code of B

// The window shown and active, as a person finds it.
bool showActive(CTesseraDlg& window) {
    window.showMainWindow();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The main window against a real vkbd, in folders of its own.
struct WindowSession {
    IsolatedEnvironment env;
    VkbdProcess vkbd{env.root()};
    MainWindowHarness h;
    // Started, with the profile manager's history page when asked, then shown and active.
    bool show(bool withHistory = false) {
        return h.start(true).ok && (!withHistory || addHistoryPage(*h.window)) &&
               showActive(*h.window);
    }
};

// True for a part of a control that a screen reader reads as the control (an editable list's
// field, the control's focus proxy).
bool insideAControl(const QWidget& window, const QWidget& w) {
    for (QWidget* up = w.parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (up->focusPolicy() != Qt::NoFocus || up->focusProxy() == &w || w.focusProxy() == up)
            return true;
    }
    return false;
}

// What Tab may stop at: shown, enabled, taking the focus by Tab; of a group of exclusive
// buttons only the checked one (the arrows move within the group).
QList<QWidget*> tabStops(QWidget& window) {
    QList<QWidget*> stops;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            insideAControl(window, *w))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w);
            b && b->group() && b->group()->exclusive() && !b->isChecked())
            continue;
        stops.push_back(w);
    }
    return stops;
}

// The Tab stops a screen reader has no name for.
QStringList namelessStops(QWidget& window) {
    QStringList nameless;
    for (QWidget* stop : tabStops(window)) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(stop);
        const QString name = reader ? reader->text(QAccessible::Name) : QString();
        if (name.isEmpty() || name == QStringLiteral("#Error"))
            nameless.push_back(stop->objectName() + "/" + stop->metaObject()->className());
    }
    return nameless;
}

// Empty when every Tab stop of `window` has a name, else what is nameless and where.
QString namelessIn(QWidget& window, const QString& where) {
    const QStringList nameless = namelessStops(window);
    return nameless.isEmpty() ? QString() : where + nameless.join(' ');
}

QAbstractButton* panelSwitchOf(const CTesseraDlg& window) {
    return window.findChild<QAbstractButton*>(
        QStringLiteral("control%1").arg(control::kPanelSwitch));
}

QComboBox* effectListOf(const CTesseraDlg& window) {
    return window.findChild<QComboBox*>(QStringLiteral("control%1").arg(control::kEffectList));
}

// `look` runs on the profile manager while it is open (modal), which it then closes; false
// when it did not open.
bool whileProfileManagerOpen(CTesseraDlg& window,
                             const std::function<void(CTessera_DlgProfile&)>& look) {
    auto* profiles = window.findChild<CTessera_DlgProfile*>();
    if (!profiles) return false;
    bool looked = false;
    QTimer::singleShot(0, profiles, [&] {
        look(*profiles);
        looked = true;
        profiles->reject();
    });
    window.onCommand(control::kProfiles);  // returns when the modal dialog has closed
    return looked;
}

// What a Tab stop is called in the expected orders: its object name; the field of an editable
// list by the list's; a button without one by its caption.
QString stopName(const QWidget& stop) {
    const QWidget* up = stop.parentWidget();
    if (stop.objectName().isEmpty() && up && up->focusProxy() == &stop) return up->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(&stop);
        b && stop.objectName().isEmpty())
        return b->text();
    return stop.objectName();
}

// The stops Tab reaches from `first` until it comes back to it, as a person pressing Tab
// meets them; a run of the key grid's keys shows as one "keys". A control that takes Tab
// within itself (the links of a text) counts once.
QStringList tabCycle(QWidget& first, const QList<CPngButton*>& keys = {}) {
    QWidget* window = first.window();
    first.setFocus(Qt::TabFocusReason);
    QStringList names{stopName(first)};
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QWidget* now = window->focusWidget();
        if (!now) break;
        const auto* key = qobject_cast<CPngButton*>(now);
        const QString name = key && keys.contains(key) ? QStringLiteral("keys") : stopName(*now);
        if (name == names.back() && (name == QLatin1String("keys") || names.size() == 1)) continue;
        if (name == names.front()) break;
        names << name;
    }
    return names;
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
  private slots:
    void init() { MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::No); }

    void tabVisitsEveryControlAndComesBack();
    void arrowsMoveAcrossTheGridAsTheKeysLie_data();
    void arrowsMoveAcrossTheGridAsTheKeysLie();
    void returnOpensTheEditorForTheFocusedKey();
    void ctrlDigitSwitchesProfile();
    void everyControlHasANameInEachLanguage();
    void tabGoesAsTheEyeReads_data();
    void tabGoesAsTheEyeReads();
    void ctrlTabTurnsTheEditorsPages();
    void lightingEffectChosenFromTheKeyboard();
    void keyDescriptionFollowsItsAssignment();
};

void TestAccessibility::tabVisitsEveryControlAndComesBack() {
    WindowSession s;
    QVERIFY(s.show());
    MainWindowHarness& h = s.h;
    QWidget* first = QApplication::focusWidget();
    QCOMPARE(first, h.window->controls().keys().button(kEsc));

    const QList<QWidget*> stops = tabStops(*h.window);
    QSet<QWidget*> visited;
    QList<QWidget*> order;
    for (int i = 0; i <= stops.size(); ++i) {
        press(Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        order.push_back(now);
        if (now == first) break;
        visited.insert(now);
    }
    QCOMPARE(order.back(), first);
    visited.insert(first);
    for (QWidget* stop : stops)
        QVERIFY2(visited.contains(stop), qPrintable(stop->objectName() + " never had the focus"));
    // Shift+Tab goes the same way back.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), order.at(order.size() - 2));
}

void TestAccessibility::arrowsMoveAcrossTheGridAsTheKeysLie_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("to");
    QTest::newRow("up from A") << kA << int(Qt::Key_Up) << kQ;
    QTest::newRow("up from Q") << kQ << int(Qt::Key_Up) << kOne;
    QTest::newRow("down from Q") << kQ << int(Qt::Key_Down) << kA;
    QTest::newRow("right from A") << kA << int(Qt::Key_Right) << kS;
    QTest::newRow("left from S") << kS << int(Qt::Key_Left) << kA;
    QTest::newRow("right from Q") << kQ << int(Qt::Key_Right) << kW;
    QTest::newRow("up from Esc stays") << kEsc << int(Qt::Key_Up) << kEsc;
}

void TestAccessibility::arrowsMoveAcrossTheGridAsTheKeysLie() {
    QFETCH(int, from);
    QFETCH(int, arrow);
    QFETCH(int, to);
    WindowSession s;
    QVERIFY(s.show());
    MainWindowHarness& h = s.h;
    KeyButtonPanel& keys = h.window->controls().keys();
    keys.button(from)->setFocus();
    press(arrow);
    QCOMPARE(QApplication::focusWidget(), keys.button(to));
}

void TestAccessibility::returnOpensTheEditorForTheFocusedKey() {
    WindowSession s;
    QVERIFY(s.show());
    MainWindowHarness& h = s.h;
    // From the first key to A: down three rows, then along.
    KeyButtonPanel& keys = h.window->controls().keys();
    keys.button(kQ)->setFocus();
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), keys.button(kA));
    press(Qt::Key_Return);
    auto* editor = h.window->findChild<Tessera_DlgComposite*>();
    QVERIFY(editor && editor->isVisible());
    QVERIFY(keys.button(kA)->isDown());  // the editor is A's
    // The editor takes the next key as A's new function, and Ctrl+Return confirms it.
    QTRY_COMPARE(QApplication::activeWindow(), editor);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent b(type, Qt::Key_unknown, Qt::NoModifier, kNativeB, 0, 0);
        QApplication::sendEvent(editor, &b);
    }
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!editor->isVisible());
    QVERIFY(keys.button(kA)->isMarked());
    QCOMPARE(QAccessible::queryAccessibleInterface(keys.button(kA))->text(QAccessible::Description),
             QStringLiteral("A: Key (B)"));
}

void TestAccessibility::ctrlDigitSwitchesProfile() {
    WindowSession s;
    QVERIFY(s.show());
    MainWindowHarness& h = s.h;
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 0);
    press(Qt::Key_3, Qt::ControlModifier);
    QTRY_COMPARE(h.app->keyboard.activeProfileIndex.load(), 2);
    // What a screen reader reads: the third profile chosen, the first no more.
    CPngButton* third = h.window->button(control::kProfile1 + 2);
    QVERIFY(QAccessible::queryAccessibleInterface(third)->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(h.window->button(control::kProfile1))
                 ->state()
                 .checked);
    press(Qt::Key_2, Qt::ControlModifier);
    QTRY_COMPARE(h.app->keyboard.activeProfileIndex.load(), 1);
}

void TestAccessibility::everyControlHasANameInEachLanguage() {
    WindowSession s;
    QVERIFY(s.show(true));
    MainWindowHarness& h = s.h;
    QAbstractButton* panelSwitch = panelSwitchOf(*h.window);
    QComboBox* effects = effectListOf(*h.window);
    QVERIFY(panelSwitch && effects);
    for (int language = 0; language < 4; ++language) {
        h.app->registry.writeDword(kAppKeyPath, "dwLanguageId", kSupportedLanguageIds[language]);
        h.window->dispatch(msg::kLang, msg::kLangTag, static_cast<std::uint32_t>(language));
        const QString where = QStringLiteral("language %1: ").arg(language);
        QString nameless = namelessIn(*h.window, where);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless));

        // The lighting panel open, its controls the window's too: each effect shows others.
        panelSwitch->click();
        QTRY_VERIFY(effects->isVisible());
        for (int effect = 0; effect < effects->count(); ++effect) {
            effects->setCurrentIndex(effect);
            nameless = namelessIn(*h.window, where + effects->currentText() + ": ");
            QVERIFY2(nameless.isEmpty(), qPrintable(nameless));
        }
        panelSwitch->click();  // closed: a key opens the editor again
        QVERIFY(!effects->isVisible());

        h.window->controls().keys().button(kA)->click();
        auto* editor = h.window->findChild<Tessera_DlgComposite*>();
        QVERIFY(editor && editor->isVisible());
        for (const int page : {composite::kPageKey, composite::kPageMacro, composite::kPageMedia,
                               composite::kPageFunction}) {
            editor->button(page)->click();
            nameless = namelessIn(*editor, where);
            QVERIFY2(nameless.isEmpty(), qPrintable(nameless));
        }
        editor->reject();

        const bool opened = whileProfileManagerOpen(*h.window, [&](CTessera_DlgProfile& profiles) {
            // Every page of it: the list and the pages added beside it.
            const int pages = profiles.pageTabs() ? profiles.pageTabs()->count() : 1;
            for (int page = 0; page < pages; ++page) {
                profiles.showPage(page);
                nameless += namelessIn(profiles, where);
            }
            profiles.showPage(0);
        });
        QVERIFY(opened);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless));

        h.window->openAbout();
        QVERIFY(h.window->aboutDialog());
        nameless = namelessIn(*h.window->aboutDialog(), where);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless));
        h.window->aboutDialog()->reject();
        QTRY_VERIFY(!h.window->aboutDialog());
    }
}

void TestAccessibility::tabGoesAsTheEyeReads_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("state");  // the effect chosen, or the page shown
    QTest::addColumn<QStringList>("order");
    auto row = [](const char* name, const char* window, const QString& state,
                  const QStringList& order) {
        QTest::newRow(name) << QString::fromLatin1(window) << state << order;
    };
    // The main window: the title bar, the profile row, the keys; below them the lighting panel
    // on the left, then the right side and the buttons along the bottom.
    const QStringList top = {"control1121", "LUMERA_VER",  "control1139", "control1122",
                             "control1123", "control1124", "control1135", "control1136",
                             "control1137", "control1005", "control1007", "control1130",
                             "control1131", "keys",        "control1167"};
    const QStringList rgb = {"control1208", "control1209", "control1210"};
    const QStringList right = {"control1147", "control1138", "control1219", "control1220",
                               "control1221", "control1",    "control2"};
    // The panel open: the effect's controls, then the RGB fields at the bottom.
    auto lit = [&](const QStringList& effectControls) {
        return top + QStringList{"control1146", "control1178"} + effectControls + rgb + right;
    };
    row("main window", "main", {}, top + right);
    row("lighting: Wave", "main", "Wave",
        lit({"control1179", "control1149", "control1150", "control1155", "control1156"}));
    row("lighting: Ripple", "main", "Ripple", lit({"control1152", "control1175"}));
    row("lighting: Four colors", "main", "Four colors",
        lit({"control1194", "control1195", "control1196", "control1197"}));
    row("lighting: Custom", "main", "Custom",
        lit({"control1160", "control1162", "control1164", "control1165", "control1198"}));
    // The key editor: the pages on the left, the page's controls, the bottom row, and round to
    // the on-screen keyboard at the top.
    const QStringList pages = {"control1028", "control1029", "control1030", "control1031",
                               "control1032"};
    const QStringList bottom = {"control1", "control2", "control1132"};
    row("key editor: key", "editor", QString::number(composite::kPageKey),
        pages + QStringList{"control1185", "control1127", "control1186"} + bottom);
    row("key editor: macro", "editor", QString::number(composite::kPageMacro),
        pages +
            QStringList{"control1126", "control1017", "control1019", "control1027", "control1125",
                        "control1015"} +
            bottom);
    row("key editor: media", "editor", QString::number(composite::kPageMedia),
        pages + QStringList{"control1128", "control1015"} + bottom);
    row("key editor: function", "editor", QString::number(composite::kPageFunction),
        pages + QStringList{"control1129", "control1015"} + bottom);
    // The profile manager: its page tabs, the page, OK and Cancel.
    row("profile manager: list", "profiles", "0",
        {"profilePages", "control1007", "control1010", "control1008", "control1011", "control1",
         "control2"});
    row("profile manager: rules", "profiles", "1",
        {"profilePages", "rulesPause", "rulesFallback", "rulesTable", "rulesNewPattern", "Add",
         "Open now…", "Up", "Down", "Remove", "rulesInstallHelper", "control1", "control2"});
    row("profile manager: history", "profiles", "2",
        {"profilePages", "historyEntries", "historySave", "historyLoad", "control1", "control2"});
    row("About", "about", {}, {"control1124", "OK"});
}

void TestAccessibility::tabGoesAsTheEyeReads() {
    QFETCH(QString, window);
    QFETCH(QString, state);
    QFETCH(QStringList, order);
    WindowSession s;
    QVERIFY(s.show(true));
    MainWindowHarness& h = s.h;
    auto first = [&](const QWidget& in) {
        return in.findChild<QWidget*>(order.front(), Qt::FindDirectChildrenOnly);
    };
    QStringList visited;
    if (window == QLatin1String("main")) {
        if (!state.isEmpty()) {
            panelSwitchOf(*h.window)->click();
            QComboBox* effects = effectListOf(*h.window);
            QTRY_VERIFY(effects->isVisible());
            QVERIFY(effects->findText(state) >= 0);
            effects->setCurrentIndex(effects->findText(state));
        }
        const std::vector<CPngButton*>& keys = h.window->controls().keys().readingOrder();
        visited = tabCycle(*first(*h.window), QList<CPngButton*>(keys.begin(), keys.end()));
    } else if (window == QLatin1String("editor")) {
        h.window->controls().keys().button(kA)->click();
        auto* editor = h.window->findChild<Tessera_DlgComposite*>();
        QVERIFY(editor && editor->isVisible());
        editor->button(state.toInt())->click();
        visited = tabCycle(*first(*editor));
        editor->reject();
    } else if (window == QLatin1String("profiles")) {
        QVERIFY(whileProfileManagerOpen(*h.window, [&](CTessera_DlgProfile& profiles) {
            profiles.showPage(state.toInt());
            visited = tabCycle(*first(profiles));
        }));
    } else {
        h.window->openAbout();
        QVERIFY(h.window->aboutDialog());
        visited = tabCycle(*first(*h.window->aboutDialog()));
    }
    QCOMPARE(visited, order);
}

void TestAccessibility::ctrlTabTurnsTheEditorsPages() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    h.window->controls().keys().button(kA)->click();
    auto* editor = h.window->findChild<Tessera_DlgComposite*>();
    QVERIFY(editor && editor->isVisible());
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    const int pages[] = {composite::kPageKey, composite::kPageMacro, composite::kPageMedia,
                         composite::kPageFunction};
    auto shownPage = [&] {
        for (int i = 0; i < 4; ++i) {
            if (editor->button(pages[i])->isSelected()) return i;
        }
        return -1;
    };
    QCOMPARE(shownPage(), 0);
    for (int step = 1; step <= 4; ++step) {
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(shownPage(), step % 4);  // round in a circle
    }
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownPage(), 3);
    editor->reject();
}

void TestAccessibility::lightingEffectChosenFromTheKeyboard() {
    WindowSession s;
    QVERIFY(s.show());
    MainWindowHarness& h = s.h;
    // Tab reaches the panel's switch from the first key, and Space opens the panel.
    QAbstractButton* panelSwitch = panelSwitchOf(*h.window);
    for (int i = 0; i < 200 && QApplication::focusWidget() != panelSwitch; ++i) press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), panelSwitch);
    press(Qt::Key_Space);
    QComboBox* effects = effectListOf(*h.window);
    QVERIFY(effects && effects->isVisible());
    // Tab reaches the effect list; F4 opens it, Down and Return choose the next effect.
    for (int i = 0; i < 200 && QApplication::focusWidget() != effects; ++i) press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), effects);
    const int before = effects->currentIndex();
    press(Qt::Key_F4);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(effects->view(), Qt::Key_Down);
    QTest::keyClick(effects->view(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(effects->currentIndex(), before + 1);
}

void TestAccessibility::keyDescriptionFollowsItsAssignment() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    CPngButton* keyA = h.window->controls().keys().button(kA);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(keyA);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("A"));
    QCOMPARE(reader->text(QAccessible::Description), QStringLiteral("A: unchanged"));
    {
        const auto working = h.app->working.lock();
        KeyEntry& entry = working->entries[static_cast<std::size_t>(
            h.app->keyboard.activeProfileIndex * kKeyEntriesPerBlock + 0x01E)];
        entry.kind = KIND_KEY;
        entry.value = 0x030;  // B
    }
    h.window->context().profiles.windows.refreshKeyButtons();  // as the key editor does
    QCOMPARE(reader->text(QAccessible::Description), QStringLiteral("A: Key (B)"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
