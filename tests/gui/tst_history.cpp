// The window's history of the keyboard's states against a real vkbd: the state a change
// replaces is kept in the history folder the command-line tool uses, once per change, and
// going back to it gives the keyboard back byte for byte. A state that cannot be kept does not
// stop the change, and the user is told.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyCodes.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingTransaction.h"
#include "core/platform/FileIo.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/KeyboardSnapshot.h"
#include "core/snapshot/SnapshotCapture.h"
#include "core/snapshot/SnapshotHistory.h"
#include "gui/app/CTrayIcon.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/service/HistoryPage.h"
#include "gui/widgets/CPngButton.h"
#include "support/FakeNotifications.h"
#include "support/FileSizeLimit.h"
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

// The profile manager open on the history page `page`.
bool showHistoryPage(HistoryPage* page) {
    auto* manager = qobject_cast<CTessera_DlgProfile*>(page->parentWidget());
    if (!manager || !manager->prepare()) return false;
    manager->show();
    manager->showPage(manager->pageTabs()->count() - 1);
    return page->isVisible();
}

// The history page of the window's profile manager, open and shown.
HistoryPage* openHistoryPage(CTesseraDlg& window) {
    HistoryPage* page = addHistoryPage(window);
    return page && showHistoryPage(page) ? page : nullptr;
}

// The requests the program sent vkbd so far.
std::size_t requestsSent(const VkbdProcess& vkbd) {
    const std::vector<TraceLine> trace = vkbd.trace();
    return static_cast<std::size_t>(std::count_if(
        trace.begin(), trace.end(), [](const TraceLine& l) { return l.kind == '>'; }));
}

// The snapshot in `from` with `edit` made to it, written to `to`.
bool editedSnapshot(const std::string& from, const std::string& to,
                    const std::function<void(QJsonObject&)>& edit) {
    QFile in(QString::fromStdString(from));
    if (!in.open(QIODevice::ReadOnly)) return false;
    QJsonObject document = QJsonDocument::fromJson(in.readAll()).object();
    edit(document);
    QFile out(QString::fromStdString(to));
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(document).toJson()) > 0;
}

// The message boxes over `window` showing `text`.
int boxesShowing(QWidget& window, const QString& text) {
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&text](QMessageBox* box) {
        return box->isVisible() && box->text() == text;
    }));
}

}  // namespace

class TestHistory : public QObject {
    Q_OBJECT
  private slots:
    // Each test has vkbd in a folder of its own, the keyboard holding what the program writes.
    void init();
    void cleanup();

    void applyKeepsTheStateItReplaced();
    void lightingWritesAreKeptOncePerPanelSession();
    void anEntryThatCannotBeSavedIsToldOncePerRunOfFailures();
    void revertFromTheHistoryPage();
    void snapshotsFromTheHistoryPage();
    void snapshotsFromTheTrayMenu();

  private:
    std::optional<IsolatedEnvironment> env_;
    std::optional<VkbdProcess> vkbd_;
};

void TestHistory::init() {
    env_.emplace();
    vkbd_.emplace(env_->root());
    QVERIFY2(vkbd_->running(), vkbd_->startError().c_str());
    QVERIFY(holdWhatTheProgramWrites(env_->root()));
}

void TestHistory::cleanup() {
    vkbd_.reset();
    env_.reset();
}

void TestHistory::applyKeepsTheStateItReplaced() {
    IsolatedEnvironment& env = *env_;
    VkbdProcess& vkbd = *vkbd_;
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
    VkbdProcess& vkbd = *vkbd_;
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

// The change goes ahead all the same; the window says it in its message over the window, with
// the folder and the reason, once while saving fails, and again only after an entry was kept.
void TestHistory::anEntryThatCannotBeSavedIsToldOncePerRunOfFailures() {
    VkbdProcess& vkbd = *vkbd_;
    const SnapshotHistory history = SnapshotHistory::forCurrentUser();
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    const QString notice = QString::fromStdString(
        formatWithTexts(h.app->lang.text("HISTORY_NOT_KEPT"),
                        {history.folder(), std::generic_category().message(EFBIG)}));
    MessageBoxes::clearShownTexts();
    const auto lighting = [&h](std::uint8_t brightness) {
        return [&h, brightness] {
            emit h.window->events().lightingPanelSwitched(true);
            sendBrightness(*h.window, brightness);
            emit h.window->events().lightingPanelSwitched(false);
        };
    };
    struct Step {
        const char* name;
        bool full;
        std::function<void()> change;
        std::size_t kept;  // new history entries
        int told;          // notices so far
    };
    const Step steps[] = {
        {"Apply, the disk full", true,
         [&h] {
             assignAtoB(*h.window, *h.app);
             h.window->onCommand(control::kApply);
         },
         0, 1},
        {"lighting, still full", true, lighting(1), 0, 1},
        {"lighting, written again", false, lighting(2), 1, 1},
        {"lighting, full again", true, lighting(3), 0, 2},
    };
    for (const Step& step : steps) {
        const std::string before = dumpAll(vkbd);
        const std::size_t entries = history.entries().size();
        {
            std::optional<FileSizeLimit> full;
            if (step.full) QVERIFY(full.emplace(16 * 1024).set());
            step.change();
        }
        QVERIFY2(dumpAll(vkbd) != before, step.name);
        QVERIFY2(history.entries().size() == entries + step.kept, step.name);
        QVERIFY2(MessageBoxes::shownTexts().count(notice) == step.told,
                 qPrintable(QString::fromLatin1(step.name) + ": " +
                            MessageBoxes::shownTexts().join(QLatin1Char('|'))));
    }
    // A message over the window that does not wait for the user.
    QTRY_COMPARE(boxesShowing(*h.window, notice), 2);
}

void TestHistory::revertFromTheHistoryPage() {
    VkbdProcess& vkbd = *vkbd_;
    const SnapshotHistory history = SnapshotHistory::forCurrentUser();
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    HistoryPage* page = openHistoryPage(*h.window);
    QVERIFY(page);
    const std::string before = dumpAll(vkbd);

    // The window's Apply shows in the list at once, newest first.
    assignAtoB(*h.window, *h.app);
    h.window->onCommand(control::kApply);
    const std::string changed = dumpAll(vkbd);
    QVERIFY(changed != before);
    const std::size_t entries = history.entries().size();
    QCOMPARE(static_cast<std::size_t>(page->entries()->count()), entries);
    QVERIFY2(page->entries()->item(0)->text().startsWith(QStringLiteral("before: Apply, ")),
             qPrintable(page->entries()->item(0)->text()));

    // Asked first: No writes nothing.
    page->entries()->setCurrentRow(0);
    QVERIFY(page->revertButton()->isEnabled());
    MessageBoxes::clearShownTexts();
    MessageBoxes::setNextAnswer(MessageBoxes::Answer::No);
    page->revertButton()->click();
    QCOMPARE(MessageBoxes::shownTexts().size(), 1);
    QVERIFY(MessageBoxes::shownTexts().front().contains(QStringLiteral("before: Apply, ")));
    QCOMPARE(dumpAll(vkbd), changed);
    QCOMPARE(history.entries().size(), entries);

    // Yes: the keyboard as it was, the state the revert replaced kept as the tool keeps it.
    MessageBoxes::setNextAnswer(MessageBoxes::Answer::Yes);
    page->revertButton()->click();
    QTRY_VERIFY(page->message()->text().startsWith(languageText(*h.app, "HISTORY_REVERT_DONE")));
    QCOMPARE(dumpAll(vkbd), before);
    QCOMPARE(history.entries().size(), entries + 1);
    QVERIFY2(page->entries()->item(0)->text().startsWith(QStringLiteral("before: history revert")),
             qPrintable(page->entries()->item(0)->text()));
    // The window shows the keyboard as it is now: nothing left to apply.
    QVERIFY(!h.window->context().assignments.pendingChanges());
}

void TestHistory::snapshotsFromTheHistoryPage() {
    IsolatedEnvironment& env = *env_;
    VkbdProcess& vkbd = *vkbd_;
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    HistoryPage* page = openHistoryPage(*h.window);
    QVERIFY(page);
    MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
    const std::string before = dumpAll(vkbd);
    const std::string saved = env.root() + "/page.json";
    FileDialogs::setNextPath(QString::fromStdString(saved));
    page->saveButton()->click();
    QTRY_VERIFY(page->message()->text().startsWith(languageText(*h.app, "HISTORY_SAVE_DONE")));
    QVERIFY(readWholeFile(saved));

    // Damaged: refused naming the place, nothing sent to the keyboard.
    struct Damage {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        QString place;
    };
    const Damage damages[] = {
        {"wrong type",
         [](QJsonObject& d) {
             QJsonArray lighting = d[QStringLiteral("lighting")].toArray();
             QJsonObject record = lighting[1].toObject();
             record[QStringLiteral("speed")] = QStringLiteral("fast");
             lighting[1] = record;
             d[QStringLiteral("lighting")] = lighting;
         },
         QStringLiteral("/lighting/1/speed")},
        {"missing field", [](QJsonObject& d) { d.remove(QStringLiteral("userModes")); },
         QStringLiteral("userModes")},
    };
    for (const Damage& damage : damages) {
        // The tool's option in the name: the refusal's wording holds it, yet the page asks
        // nothing, since only a refusal for what does not fit this keyboard is a question.
        const std::string file = env.root() + "/damaged--force.json";
        QVERIFY(editedSnapshot(saved, file, damage.edit));
        const std::size_t sent = requestsSent(vkbd);
        MessageBoxes::clearShownTexts();
        FileDialogs::setNextPath(QString::fromStdString(file));
        page->loadButton()->click();
        QTRY_VERIFY2(page->message()->text().contains(damage.place),
                     qPrintable(QString::fromLatin1(damage.name) + ": " + page->message()->text()));
        QCOMPARE(MessageBoxes::shownTexts().size(), 1);
        QVERIFY(MessageBoxes::shownTexts().front().contains(damage.place));
        QCOMPARE(requestsSent(vkbd), sent);
    }

    // From another firmware: asked whether to load what fits; No writes nothing, nor keeps a
    // history entry, Yes loads, keeping one.
    QVERIFY(cli({"lighting", "speed", "3"}).exitCode == 0);
    const std::string changed = dumpAll(vkbd);
    QVERIFY(changed != before);
    const SnapshotHistory history = SnapshotHistory::forCurrentUser();
    const std::size_t entries = history.entries().size();
    const std::string other = env.root() + "/other.json";
    QVERIFY(editedSnapshot(saved, other, [](QJsonObject& d) {
        d[QStringLiteral("firmware")] = QStringLiteral("0x0999");
    }));
    for (const MessageBoxes::Answer answer :
         {MessageBoxes::Answer::No, MessageBoxes::Answer::Yes}) {
        MessageBoxes::clearShownTexts();
        MessageBoxes::setNextAnswer(answer);
        FileDialogs::setNextPath(QString::fromStdString(other));
        page->loadButton()->click();
        QTRY_VERIFY(!MessageBoxes::shownTexts().isEmpty());
        QVERIFY2(MessageBoxes::shownTexts().front().contains(QStringLiteral("/firmware")),
                 qPrintable(MessageBoxes::shownTexts().front()));
        if (answer == MessageBoxes::Answer::No) {
            QCOMPARE(dumpAll(vkbd), changed);
            QCOMPARE(history.entries().size(), entries);
        } else {
            QTRY_VERIFY(
                page->message()->text().startsWith(languageText(*h.app, "HISTORY_LOAD_DONE")));
            QCOMPARE(history.entries().size(), entries + 1);
        }
    }
    QCOMPARE(dumpAll(vkbd), before);
    MessageBoxes::setDefaultAnswer(std::nullopt);
}

// The tray menu's items save and load through the history page, the window hidden: the
// saved file loads back to the same keyboard after a change, and each success is told in a
// desktop notification, since nothing of the window shows it. With the page in sight, the
// page says it and no notification comes.
void TestHistory::snapshotsFromTheTrayMenu() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QSKIP("no session bus (ctest runs this suite under dbus-run-session)");
    }
    IsolatedEnvironment& env = *env_;
    VkbdProcess& vkbd = *vkbd_;
    FakeNotifications notifications;
    QVERIFY(notifications.start());
    // The notifications whose text begins with `text`.
    const auto told = [&notifications](const QString& text) {
        return static_cast<int>(std::count_if(
            notifications.shown().begin(), notifications.shown().end(),
            [&text](const FakeNotifications::Shown& n) { return n.body.startsWith(text); }));
    };
    MainWindowHarness h;
    QVERIFY(h.start(true).ok);
    HistoryPage* page = addHistoryPage(*h.window);
    QVERIFY(page);
    QMenu* menu = h.window->trayIcon()->menu();
    emit menu->aboutToShow();
    const auto item = [menu](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    QAction* save = item("traySaveSnapshot");
    QAction* load = item("trayLoadSnapshot");
    QVERIFY(save && load && save->isVisible() && load->isVisible());
    QCOMPARE(save->text(), languageText(*h.app, "HISTORY_SAVE"));
    QCOMPARE(load->text(), languageText(*h.app, "HISTORY_LOAD"));

    const std::string before = dumpAll(vkbd);
    const std::string saved = env.root() + "/tray.json";
    const QString savedText = languageText(*h.app, "HISTORY_SAVE_DONE");
    FileDialogs::setNextPath(QString::fromStdString(saved));
    save->trigger();
    QTRY_VERIFY(page->message()->text().startsWith(savedText));
    QVERIFY(readWholeFile(saved));
    QTRY_COMPARE(told(savedText), 1);
    QCOMPARE(notifications.shown().back().body, page->message()->text());

    // With the page in sight, its own line says it.
    QVERIFY(showHistoryPage(page));
    page->message()->clear();
    FileDialogs::setNextPath(QString::fromStdString(env.root() + "/tray-again.json"));
    save->trigger();
    QTRY_VERIFY(page->message()->text().startsWith(savedText));
    page->parentWidget()->hide();

    QVERIFY(cli({"lighting", "speed", "3"}).exitCode == 0);
    QVERIFY(dumpAll(vkbd) != before);
    FileDialogs::setNextPath(QString::fromStdString(saved));
    load->trigger();
    QTRY_VERIFY2(page->message()->text().startsWith(languageText(*h.app, "HISTORY_LOAD_DONE")),
                 qPrintable(page->message()->text()));
    QCOMPARE(dumpAll(vkbd), before);
    QTRY_COMPARE(told(languageText(*h.app, "HISTORY_LOAD_DONE")), 1);
    // One sender's messages arrive in order: a notice of the save in sight would be here.
    QCOMPARE(told(savedText), 1);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
