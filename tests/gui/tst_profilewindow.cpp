// The keyboard's profiles in the main window against a real vkbd: the profile button opens
// the profile manager, the menu, the profile button's caption and the Profile 1..3 buttons
// always show the keyboard's active profile (also after a switch made elsewhere), and a
// restore writes all three layers or, for a broken file, nothing.

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/platform/FileIo.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/WorkingProfileStore.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

// The checked item of the profile menu, the profile button's caption and the highlighted
// Profile 1..3 button (-1: none) must all name the same profile.
struct ShownProfile {
    int menuCommand = 0;
    QString caption;
    int highlighted = -1;
};

ShownProfile shownProfile(CTesseraDlg& window) {
    ShownProfile shown;
    for (QAction* action : window.controls().profileMenu()->actions()) {
        if (action->isChecked()) shown.menuCommand = action->data().toInt();
    }
    shown.caption = window.button(control::kProfiles)->text();
    for (int p = 0; p < 3; ++p) {
        if (window.button(control::kProfile1 + p)->isSelected()) shown.highlighted = p;
    }
    return shown;
}

void expectShown(CTesseraDlg& window, int profile) {
    const ShownProfile shown = shownProfile(window);
    QCOMPARE(shown.menuCommand, 9001 + profile);
    QCOMPARE(shown.caption, QStringLiteral("$Profile%1").arg(profile));
    QCOMPARE(shown.highlighted, profile);
}

LayerBytes keyboardLayer(DeviceLink& link, int profile) {
    std::uint8_t raw[kLayerBytes];
    if (cmdReadKeymap(link, raw, profile) != kDeviceOk) return {};
    LayerBytes layer;
    std::copy(std::begin(raw), std::end(raw), layer.begin());
    return layer;
}

}  // namespace

class TestProfileWindow : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void profileButtonOpensTheManager();
    void menuCaptionAndButtonsShowTheActiveProfile();
    void switchesMadeElsewhereAreShown();
    void restoreWritesAllThreeLayers();
    void brokenFileRestoresNothing();
};

void TestProfileWindow::profileButtonOpensTheManager() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    auto* dialog = h.window->findChild<CTessera_DlgProfile*>();
    QVERIFY(dialog);
    bool sawOpen = false;
    QTimer::singleShot(0, dialog, [&] {
        sawOpen = dialog->isVisible() && dialog->isOpenNow() && dialog->list()->rowCount() == 3 &&
                  dialog->checkedRow() == 0;
        dialog->reject();
    });
    h.window->onCommand(control::kProfiles);  // returns when the modal dialog has closed
    QVERIFY(sawOpen);
    QVERIFY(!dialog->isOpenNow());
}

void TestProfileWindow::menuCaptionAndButtonsShowTheActiveProfile() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    expectShown(*h.window, 0);  // a fresh keyboard: profile 0, not "Default profile"

    h.window->onCommand(9003);  // "$Profile2" from the menu
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 2);
    expectShown(*h.window, 2);

    h.window->onCommand(control::kProfile1 + 1);  // the Profile 2 button
    expectShown(*h.window, 1);

    h.window->onCommand(9000);  // "Default profile": settles changes, keeps the profile
    expectShown(*h.window, 1);

    // Refused by the keyboard: said, and the window keeps showing the keyboard's profile.
    QCOMPARE(vkbd.ctl({"status", "ff", "3"}).exitCode, 0);
    h.window->onCommand(control::kProfile1);
    QCOMPARE(MessageBoxes::shownTexts(), QStringList{languageText(*h.app, "MAIN_SWITCH_FAILED")});
    expectShown(*h.window, 1);

    // The keyboard unplugged: no profile is known.
    QCOMPARE(vkbd.ctl({"unplug"}).exitCode, 0);
    QTRY_COMPARE(h.app->keyboard.activeProfileIndex.load(), -1);
    QVERIFY(h.settle());
    QTRY_COMPARE(shownProfile(*h.window).menuCommand, 9000);
    QCOMPARE(shownProfile(*h.window).highlighted, -1);
}

void TestProfileWindow::switchesMadeElsewhereAreShown() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);

    // The keyboard's own profile key: it reports a change of its own.
    QCOMPARE(vkbd.ctl({"info", "active", "1"}).exitCode, 0);
    QCOMPARE(vkbd.ctl({"consumer", "0401"}).exitCode, 0);
    QTRY_COMPARE(h.app->keyboard.activeProfileIndex.load(), 1);
    QVERIFY(h.settle());
    expectShown(*h.window, 1);

    // tessera-cli profile 2: the tool tells the running program with the profile message.
    QCOMPARE(vkbd.ctl({"info", "active", "2"}).exitCode, 0);
    QCOMPARE(h.window->dispatch(msg::kProfile, msg::kProfileTag, 0), 1u);
    QVERIFY(h.settle());
    QCOMPARE(h.app->keyboard.activeProfileIndex.load(), 2);
    expectShown(*h.window, 2);
}

void TestProfileWindow::restoreWritesAllThreeLayers() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    // A backup of another keyboard state: Esc disabled in all three profiles, in its own way.
    auto other = std::make_unique<WorkingProfile>();
    for (int p = 0; p < 3; ++p) {
        KeyEntry& esc = other->entries[static_cast<std::size_t>(p * kKeyEntriesPerBlock + 1)];
        esc.kind = p == 1 ? KIND_KEY : KIND_DISABLED;
        esc.value = p == 1 ? 0x030 : 0;
    }
    const QString file = QString::fromStdString(env.dir().file("other.tpf"));
    QVERIFY(SaveWorkingProfile(*other, file.toStdString()));

    FileDialogs::setNextPath(file);
    h.window->onCommand(msg::kCmdRestore);
    QVERIFY(MessageBoxes::shownTexts().isEmpty());
    DeviceLink& link = h.window->context().link;
    const LayerBytes defaults = h.app->keyboard.defaultLayer();
    for (int p = 0; p < 3; ++p) {
        const KeyEntryBlock block = decodeLayer(keyboardLayer(link, p), defaults);
        for (std::size_t slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
            const KeyEntry& want = other->entries[p * kKeyEntriesPerBlock + slot];
            QCOMPARE(block[slot].kind, want.kind);
            QCOMPARE(block[slot].value, want.value);
        }
    }
}

void TestProfileWindow::brokenFileRestoresNothing() {
    IsolatedEnvironment env;
    VkbdProcess vkbd(env.root());
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    auto profile = std::make_unique<WorkingProfile>();
    profile->entries[1].kind = KIND_DISABLED;
    const std::string file = env.dir().file("broken.tpf");
    QVERIFY(SaveWorkingProfile(*profile, file));
    std::vector<std::uint8_t> bytes = *readWholeFile(file);
    bytes[4] ^= 1;  // the format version, without fixing the checksum
    QVERIFY(writeFileAtomically(file, bytes));
    const WorkingProfile before = h.app->working.copy();

    vkbd.clearTrace();
    FileDialogs::setNextPath(QString::fromStdString(file));
    h.window->onCommand(msg::kCmdRestore);
    QCOMPARE(MessageBoxes::shownTexts(),
             (QStringList{languageText(*h.app, "PROFILE_FORMAT_ERROR")
                              .replace(QStringLiteral("%s"), QString::fromStdString(file)),
                          languageText(*h.app, "MAIN_PROMPT_INPORT")}));
    for (const TraceLine& line : vkbd.trace()) QVERIFY(line.kind != '>');
    QVERIFY(h.app->working.copy().entries == before.entries);
}

QTEST_MAIN(TestProfileWindow)
#include "tst_profilewindow.moc"
