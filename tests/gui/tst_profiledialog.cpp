// The profile manager dialog against a real vkbd: its rows and check boxes, Add, Load and
// Delete with the file-dialog seam, and Apply, which stores the list and switches the
// keyboard. Questions and messages go through the message-box seam.

#include <QEventLoop>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/device/ConnectionRead.h"
#include "core/device/DeviceLink.h"
#include "core/device/NexlinkApi.h"
#include "core/platform/FileIo.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/WorkingProfileStore.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MessageBoxPrompter.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;
using Answer = MessageBoxes::Answer;

namespace {

// What the profile logic asks of the windows, answered by the dialog under test.
class DialogWindows : public ProfileWindows {
  public:
    // Set by DialogRig after construction; the queries below answer false while it is null.
    CTessera_DlgProfile* dialog = nullptr;
    // Every profile menu the logic publishes, in order; tests read back() for the latest active
    // profile.
    std::vector<ProfileMenuModel> menus;

    // These notifications have no window to update in this rig and are ignored.
    void refreshKeyButtons() override {}
    void pendingChangesChanged(bool) override {}
    void keysReset() override {}
    void profileMenuChanged(const ProfileMenuModel& menu) override { menus.push_back(menu); }
    // Reports that no composite editors are open.
    int openCompositeEditors() const override { return 0; }
    bool profileDialogOpen() const override { return dialog && dialog->isOpenNow(); }
    bool profileDialogApplyEnabled() const override { return dialog && dialog->applyEnabled(); }
    // Forwards to the dialog, so both a switch and a failed switch move its check mark to the
    // keyboard's profile.
    void profileDialogShowActive(int profile) override {
        if (dialog) dialog->showActive(profile);
    }
};

// The keyboard work of Apply runs off the window's thread, as the main window runs it.
bool runOffThread(const std::function<void()>& work) {
    // The worker quits this loop through a queued call. Even if the work ends before exec starts,
    // the quit still runs on this thread once the loop is turning, and the dialog's events flow
    // until then. join makes sure the worker has ended before returning, and the result is always
    // true.
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return true;
}

// A vkbd, the real device library, the profile logic and the dialog, in a fresh user folder.
struct DialogRig {
    // Waits until the device library sees one keyboard, and sets the active profile from what the
    // keyboard reports at connection. It then reloads that profile's cache files before any test
    // uses the dialog.
    DialogRig() {
        link->start(nullptr);
        QTRY_COMPARE(link->queryDeviceCount(), 1);
        const ConnectionRead read = readAtConnection(*link);
        app.keyboard.activeProfileIndex = read.info.activeProfile();
        manager->ReloadActiveProfile(false);  // the cache files of the active profile
        windows.dialog = &dialog;
    }
    ~DialogRig() {
        // The link is destroyed before the binding whose API it uses is ended.
        link.reset();
        if (binding.ok()) binding.api.end();
    }

    // Finds "active-profile: " in the vkbd status output and returns the single character after it
    // (16 is the label's length), or an empty string when the label is absent.
    std::string activeOnKeyboard() const {
        const std::string status = vkbd.ctl({"status"}).output;
        const auto at = status.find("active-profile: ");
        return at == std::string::npos ? std::string() : status.substr(at + 16, 1);
    }
    // "(none)" marks a setting that was never stored.
    std::string setting(const std::string& name) const {
        return app.settings.getString(kProfilesSection, name, "(none)");
    }
    // Checking one row unchecks the others, since the dialog keeps at most one row checked.
    void check(int row) { dialog.list()->item(row, 0)->setCheckState(Qt::Checked); }

    // Members are built in declaration order: the environment before the vkbd, the binding before
    // the link that uses it, the context before assignments and manager, and the dialog last
    // because it takes the manager.
    IsolatedEnvironment env;
    VkbdProcess vkbd{env.root()};
    AppServices app{PathTable::forExecutable(programFolder() + "/tessera")};
    NexlinkBinding binding = bindNexlink(programFolder() + "/libnexlink.so");
    std::unique_ptr<DeviceLink> link = std::make_unique<DeviceLink>(binding.api, app.keyboard);
    QWidget owner;
    MessageBoxPrompter prompter{owner, app.lang};
    DialogWindows windows;
    ProfileContext context{*link, app.working, app.paths, app.lang, prompter, windows};
    std::unique_ptr<KeyAssignments> assignments = std::make_unique<KeyAssignments>(context);
    std::unique_ptr<ProfileManager> manager =
        std::make_unique<ProfileManager>(context, *assignments);
    // The dialog reads the active index from app.keyboard, runs Apply's keyboard work through
    // runOffThread, and gets an empty callback.
    CTessera_DlgProfile dialog{
        nullptr,
        {app.paths, app.lang, app.settings, *manager,
         [this] { return app.keyboard.activeProfileIndex.load(); }, runOffThread, [] {}}};
};

}  // namespace

class TestProfileDialog : public QObject {
    Q_OBJECT
  private slots:
    // Same reset as the main window tests: no recorded texts, and No for any question a test does
    // not answer.
    void init() {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setDefaultAnswer(Answer::No);
    }

    void opensWithTheOnboardProfilesAndOneCheck();
    void addCreatesAnEmptyProfileFile_data();
    void addCreatesAnEmptyProfileFile();
    void loadAndDeleteChangeOnlyTheList();
    void applyStoresTheListAndSwitches();
    void deletingEveryRowKeepsTheActiveProfile();
    void fileVanishingBeforeApplyIsReported();
    void refusedSwitchSaysSoAndShowsTheKeyboardsProfile();
    void pendingKeyChangesAreAskedAbout();
};

void TestProfileDialog::opensWithTheOnboardProfilesAndOneCheck() {
    DialogRig rig;
    QVERIFY2(rig.vkbd.running(), rig.vkbd.startError().c_str());
    // prepare lists the three onboard profiles, $Profile0 to $Profile2, in the user folder, with
    // row 0 checked because the keyboard is on profile 0. Column 2 shows the folder without its
    // trailing slash, hence the '/' appended in the check.
    QVERIFY(rig.dialog.prepare());
    QVERIFY(rig.dialog.isOpenNow());
    QTableWidget* list = rig.dialog.list();
    QCOMPARE(list->rowCount(), 3);
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(list->item(n, 1)->text(), QStringLiteral("$Profile%1").arg(n));
        QCOMPARE(list->item(n, 2)->text() + '/', QString::fromStdString(rig.app.paths.userFolder));
    }
    QCOMPARE(rig.dialog.checkedRow(), 0);
    QVERIFY(!rig.dialog.applyEnabled());
    // Every button carries an icon on its left: the caption starts clear of it. A disabled
    // Apply must not look like a pressed one.
    for (int id :
         {CTessera_DlgProfile::kAdd, CTessera_DlgProfile::kLoad, CTessera_DlgProfile::kDelete,
          CTessera_DlgProfile::kApply, CTessera_DlgProfile::kOk, CTessera_DlgProfile::kCancel}) {
        // Each caption must start at least 24 pixels from the button's left edge.
        QVERIFY2(rig.dialog.button(id)->captionRect().left() >= 24,
                 qPrintable(QString::number(id)));
    }
    const ButtonFaces& apply = rig.dialog.button(CTessera_DlgProfile::kApply)->faces();
    QVERIFY(apply.image(ButtonFace::Disabled).toImage() !=
            apply.image(ButtonFace::Pressed).toImage());
    QVERIFY(!rig.dialog.button(CTessera_DlgProfile::kApply)->isEnabled());
    QCOMPARE(list->columnWidth(0), 60);
    QCOMPARE(list->columnWidth(1), 120);

    rig.check(2);  // at most one row checked
    QCOMPARE(rig.dialog.checkedRow(), 2);
    QCOMPARE(list->item(0, 0)->checkState(), Qt::Unchecked);
    QVERIFY(rig.dialog.applyEnabled());

    rig.dialog.reject();  // Cancel: nothing stored, nothing switched
    QVERIFY(!rig.dialog.isOpenNow());
    QVERIFY(!rig.dialog.applyEnabled());
    // PROFILE00 unset and the keyboard still on 0 show that Cancel stored nothing and switched
    // nothing.
    QCOMPARE(rig.setting("PROFILE00"), std::string("(none)"));
    QCOMPARE(rig.activeOnKeyboard(), std::string("0"));
}

void TestProfileDialog::addCreatesAnEmptyProfileFile_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("saved") << false;
    QTest::newRow("cancelled") << true;
}

void TestProfileDialog::addCreatesAnEmptyProfileFile() {
    QFETCH(bool, cancelled);
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    const std::string file = rig.env.dir().file("Mine.tpf");
    // An empty path leaves the save dialog cancelled, so no file is written and no row is added.
    FileDialogs::setNextPath(cancelled ? QString() : QString::fromStdString(file));
    rig.dialog.onAdd();

    QCOMPARE(fileExists(file), !cancelled);
    QCOMPARE(rig.dialog.list()->rowCount(), cancelled ? 3 : 4);
    QCOMPARE(rig.dialog.applyEnabled(), !cancelled);
    if (cancelled) return;
    QVERIFY(CheckProfileFile(file).valid());
    // Add writes a fresh profile file of 32832 bytes that CheckProfileFile accepts, and lists it
    // as row 3 with its stem and its folder.
    QCOMPARE(std::filesystem::file_size(file), std::uintmax_t{32832});
    QCOMPARE(rig.dialog.list()->item(3, 1)->text(), QStringLiteral("Mine"));
    QCOMPARE(rig.dialog.list()->item(3, 2)->text(), QString::fromStdString(rig.env.dir().path()));
}

void TestProfileDialog::loadAndDeleteChangeOnlyTheList() {
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    const std::string file = rig.env.dir().file("Other.tpf");
    // The content is not a profile, but Load only lists the path, so the row is still added.
    QVERIFY(writeFileAtomically(file, std::string("not read by Load")));
    FileDialogs::setNextPath(QString::fromStdString(file));
    rig.dialog.onLoad();
    QCOMPARE(rig.dialog.list()->rowCount(), 4);
    QVERIFY(rig.dialog.applyEnabled());

    rig.dialog.list()->selectRow(1);
    // Delete drops row 1, $Profile1, from the list only: neither the loaded file nor profile 0's
    // cache file is removed, and the following row becomes selected.
    rig.dialog.onDelete();
    QCOMPARE(rig.dialog.list()->rowCount(), 3);
    QCOMPARE(rig.dialog.list()->item(1, 1)->text(), QStringLiteral("$Profile2"));
    QVERIFY(rig.dialog.list()->item(1, 1)->isSelected());  // the next row becomes selected
    QVERIFY(fileExists(file));
    QVERIFY(fileExists(ProfileCachePath(rig.app.paths, 0)));
}

void TestProfileDialog::applyStoresTheListAndSwitches() {
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    const std::string file = rig.env.dir().file("Mine.tpf");
    FileDialogs::setNextPath(QString::fromStdString(file));
    rig.dialog.onAdd();
    rig.check(2);
    QVERIFY(rig.dialog.onApply());

    // PROFILE00 holds the row count, 4; PROFILE01 onward hold the paths in row order, so Mine.tpf
    // in row 3 is PROFILE04.
    QCOMPARE(rig.setting("PROFILE00"), std::string("4"));
    QCOMPARE(rig.setting("PROFILE01"), rig.app.paths.userFolder + "$Profile0.tpf");
    QCOMPARE(rig.setting("PROFILE04"), file);
    QCOMPARE(rig.activeOnKeyboard(), std::string("2"));
    QCOMPARE(rig.app.keyboard.activeProfileIndex.load(), 2);
    QCOMPARE(rig.windows.menus.back().activeProfile, 2);
    QVERIFY(fileExists(ProfileCachePath(rig.app.paths, 2)));  // reloaded from the keyboard
    QVERIFY(!rig.dialog.applyEnabled());
    QVERIFY(MessageBoxes::shownTexts().isEmpty());

    // Checking a row the keyboard has no profile for stores the list and switches nothing.
    rig.check(3);
    rig.dialog.accept();  // OK applies and closes
    QVERIFY(!rig.dialog.isOpenNow());
    QCOMPARE(rig.activeOnKeyboard(), std::string("2"));
}

void TestProfileDialog::deletingEveryRowKeepsTheActiveProfile() {
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    while (rig.dialog.list()->rowCount() > 0) {
        rig.dialog.list()->selectRow(0);
        rig.dialog.onDelete();
    }
    rig.vkbd.clearTrace();
    QVERIFY(rig.dialog.onApply());
    // With every row gone the stored count is 0, the keyboard stays on profile 0, and no request
    // with command 4 goes out.
    QCOMPARE(rig.setting("PROFILE00"), std::string("0"));
    QCOMPARE(rig.activeOnKeyboard(), std::string("0"));
    for (const TraceLine& line : rig.vkbd.trace()) {
        QVERIFY(line.kind != '>' || line.command() != 4);  // the information block unwritten
    }
}

void TestProfileDialog::fileVanishingBeforeApplyIsReported() {
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    const std::string file = rig.env.dir().file("Gone.tpf");
    FileDialogs::setNextPath(QString::fromStdString(file));
    rig.dialog.onAdd();
    // The file is removed after Add, so Apply finds it missing.
    QVERIFY(std::filesystem::remove(file));
    rig.check(1);
    // Apply still returns true: it keeps the path in the list, switches to row 1, and shows
    // exactly one message naming the missing file.
    QVERIFY(rig.dialog.onApply());

    QCOMPARE(rig.setting("PROFILE04"), file);  // kept in the list
    QCOMPARE(rig.activeOnKeyboard(), std::string("1"));
    const QStringList shown = MessageBoxes::shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.front().contains(QString::fromStdString(file)));
    QVERIFY(!fileExists(file));
}

void TestProfileDialog::refusedSwitchSaysSoAndShowsTheKeyboardsProfile() {
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    rig.check(1);
    // Every attempt at reading the information block for the switch is refused.
    QCOMPARE(rig.vkbd.ctl({"status", "ff", "3"}).exitCode, 0);
    // Apply's result is not checked; the failure shows as one switch-failed message and everything
    // back on profile 0, the check mark included.
    rig.dialog.onApply();

    QCOMPARE(MessageBoxes::shownTexts(), QStringList{languageText(rig.app, "MAIN_SWITCH_FAILED")});
    QCOMPARE(rig.activeOnKeyboard(), std::string("0"));
    QCOMPARE(rig.app.keyboard.activeProfileIndex.load(), 0);
    QCOMPARE(rig.windows.menus.back().activeProfile, 0);
    QCOMPARE(rig.dialog.checkedRow(), 0);
}

void TestProfileDialog::pendingKeyChangesAreAskedAbout() {
    DialogRig rig;
    QVERIFY(rig.dialog.prepare());
    rig.app.working.lock()->entries[1].kind = KIND_DISABLED;  // Esc, not yet applied
    rig.assignments->setPendingChanges(true);
    rig.check(1);
    MessageBoxes::setNextAnswer(Answer::Yes);  // apply them first
    QVERIFY(rig.dialog.onApply());
    QCOMPARE(MessageBoxes::shownTexts(),
             QStringList{languageText(rig.app, "PROFILE_SELECT_PROMPT")});
    // The keyboard ends on profile 1, and the Esc change was written before the switch, so nothing
    // remains pending.
    QCOMPARE(rig.activeOnKeyboard(), std::string("1"));
    QVERIFY(!rig.assignments->pendingChanges());
    // Written to profile 0 before the switch, and read back with the reload.
    QCOMPARE(rig.app.working.lock()->entries[1].kind, std::uint16_t{KIND_DISABLED});
}

QTEST_MAIN(TestProfileDialog)
#include "tst_profiledialog.moc"
