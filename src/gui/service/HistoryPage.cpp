#include "gui/service/HistoryPage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/profiles/ProfileBackup.h"
#include "core/snapshot/SnapshotHistory.h"
#include "gui/app/CTesseraDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/service/ProgramCommand.h"

namespace tessera {

namespace {

// The profile manager's colours, as its other pages.
const char* const kPageStyle =
    "QWidget { color: #e9ecf2; }"
    "QWidget#historyPage { background: #16191e; }"
    "QListWidget { background: #101216; border: 1px solid #23272f;"
    " selection-background-color: #178f82; }"
    "QPushButton { background: #181b21; border: 1px solid #2e333d; border-radius: 3px;"
    " padding: 3px 8px; }"
    "QPushButton:hover { border-color: #36d6c3; }"
    "QPushButton:disabled { color: #5c6270; }"
    "QLabel#historyMessage { color: #f2b35c; font-size: 11px; }";

QString messagesOf(const CommandOutcome& outcome) {
    return QString::fromStdString(toolMessages(outcome.err));
}

// What a refused `snapshot load --list-misfits` found not to fit this keyboard, one place and
// reason a line; empty for any other outcome.
QStringList misfitsOf(const CommandOutcome& outcome) {
    static const QLatin1String kMisfit("misfit: ");
    QStringList misfits;
    if (outcome.status != 1) return misfits;
    for (const QString& line : QString::fromStdString(outcome.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(kMisfit)) misfits.append(line.mid(kMisfit.size()));
    }
    return misfits;
}

}  // namespace

HistoryPage::HistoryPage(CTesseraDlg& window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName(QStringLiteral("historyPage"));
    // Opaque: the dialog's picture has the profile list's buttons drawn where this page lies.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kPageStyle));

    entries_ = new QListWidget(this);
    entries_->setObjectName(QStringLiteral("historyEntries"));
    entries_->setSelectionMode(QAbstractItemView::SingleSelection);
    revert_ = new QPushButton(this);
    revert_->setObjectName(QStringLiteral("historyRevert"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("historySave"));
    load_ = new QPushButton(this);
    load_->setObjectName(QStringLiteral("historyLoad"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("historyMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* row = new QHBoxLayout;
    row->addWidget(revert_);
    row->addStretch();
    row->addWidget(save_);
    row->addWidget(load_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(entries_, 1);
    layout->addLayout(row);
    layout->addWidget(message_);

    connect(entries_, &QListWidget::itemSelectionChanged, this, &HistoryPage::updateButtons);
    connect(revert_, &QPushButton::clicked, this, &HistoryPage::revertSelected);
    connect(save_, &QPushButton::clicked, this, &HistoryPage::saveSnapshot);
    connect(load_, &QPushButton::clicked, this, &HistoryPage::loadSnapshot);
    // Every change the window, the bus or this page makes ends a transaction.
    connect(&window_.runner(), &TransactionRunner::busyChanged, this, [this](bool busy) {
        if (!busy && !running_ && isVisible()) refresh();
    });
    applyLanguage();
    refresh();
}

QString HistoryPage::text(const char* key) const {
    return QString::fromStdString(window_.context().app.lang.text(key));
}

QString HistoryPage::withText(const char* key, const QString& words) const {
    return QString::fromStdString(
        formatWithText(window_.context().app.lang.text(key), words.toStdString()));
}

void HistoryPage::applyLanguage() {
    revert_->setText(text("HISTORY_REVERT"));
    save_->setText(text("HISTORY_SAVE"));
    load_->setText(text("HISTORY_LOAD"));
    refresh();
}

void HistoryPage::refresh() {
    std::vector<std::string> files = SnapshotHistory::forCurrentUser().entries();
    // The selection stays only while it still means the same entry.
    const int selected = files == files_ ? entries_->currentRow() : -1;
    files_ = std::move(files);
    entries_->clear();
    for (const std::string& file : files_) {
        entries_->addItem(QString::fromStdString(SnapshotHistory::noteOf(file)));
    }
    if (files_.empty()) {
        auto* none = new QListWidgetItem(text("HISTORY_EMPTY"), entries_);
        none->setFlags(Qt::NoItemFlags);
    } else if (selected >= 0) {
        entries_->setCurrentRow(selected);
    }
    updateButtons();
}

void HistoryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void HistoryPage::updateButtons() {
    const QListWidgetItem* item = entries_->currentItem();
    revert_->setEnabled(!running_ && item && item->isSelected() &&
                        (item->flags() & Qt::ItemIsSelectable));
    save_->setEnabled(!running_);
    load_->setEnabled(!running_);
}

void HistoryPage::runCommand(Words words, std::function<void(const CommandOutcome&)> done) {
    running_ = true;
    updateButtons();
    // After a transaction under way, never beside it; the window's thread goes on meanwhile.
    window_.runner().whenIdle([this, self = QPointer<HistoryPage>(this), words = std::move(words),
                               done = std::move(done)] {
        if (!self) return;  // the profile manager went away meanwhile
        MainWindowContext& context = window_.context();
        const bool attached = context.app.keyboard.lastDeviceCount.load() > 0;
        CommandOutcome outcome;
        const bool ran = window_.runner().run(
            [&] { outcome = runProgramCommand(context.link, attached, words); });
        if (!ran) {
            outcome.status = 1;
            outcome.err = text("HISTORY_BUSY").toStdString();
        }
        // The window shows what the keyboard holds now.
        if (outcome.changed) window_.dispatch(msg::kProfile, msg::kProfileTag, 0);
        running_ = false;
        refresh();
        done(outcome);
    });
}

void HistoryPage::showOutcome(const CommandOutcome& outcome, const QString& success) {
    if (outcome.status != 0) {
        message_->setText(messagesOf(outcome));
        MessageBoxes::inform(this, message_->text());
        return;
    }
    // Warnings (what a forced load left out) come with the success.
    const QString said =
        (messagesOf(outcome) + QLatin1Char('\n') + QString::fromStdString(outcome.out)).trimmed();
    message_->setText(said.isEmpty() ? success : success + QLatin1Char('\n') + said);
    // Started from the tray menu with the page out of sight: failures and questions come as
    // boxes, a success would go unseen.
    if (!isVisible() && window_.trayIcon()) window_.trayIcon()->tell(message_->text());
}

void HistoryPage::revertSelected() {
    const int row = entries_->currentRow();
    const QListWidgetItem* item = entries_->currentItem();
    if (running_ || row < 0 || !item || !(item->flags() & Qt::ItemIsSelectable)) return;
    if (!MessageBoxes::askYesNo(this, withText("HISTORY_REVERT_ASK", item->text()))) return;
    runCommand({"history", "revert", std::to_string(row + 1)},
               [this](const CommandOutcome& outcome) {
                   showOutcome(outcome, text("HISTORY_REVERT_DONE"));
               });
}

void HistoryPage::saveSnapshot() {
    if (running_) return;
    const QString path = FileDialogs::saveSnapshot(QDir::homePath());
    if (path.isEmpty()) return;
    runCommand({"snapshot", "save", path.toStdString()}, [this](const CommandOutcome& outcome) {
        showOutcome(outcome, text("HISTORY_SAVE_DONE"));
    });
}

void HistoryPage::loadSnapshot() {
    if (running_) return;
    const QString path = FileDialogs::openSnapshot(QDir::homePath());
    if (path.isEmpty()) return;
    const std::string file = path.toStdString();
    // Asked to list what does not fit on stdout: a refusal for that alone is told apart from
    // any other by those lines, not by the wording of the messages.
    Words words{"snapshot", "load", "--list-misfits", file};
    runCommand(std::move(words), [this, file](const CommandOutcome& outcome) {
        // Made for another keyboard: what fits may be loaded, when the user wants it.
        const QStringList misfits = misfitsOf(outcome);
        if (misfits.isEmpty()) {
            showOutcome(outcome, text("HISTORY_LOAD_DONE"));
            return;
        }
        message_->setText(misfits.join(QLatin1Char('\n')));
        if (!MessageBoxes::askYesNo(this, withText("HISTORY_LOAD_FORCE_ASK", message_->text()))) {
            return;
        }
        runCommand({"snapshot", "load", "--force", file}, [this](const CommandOutcome& forced) {
            showOutcome(forced, text("HISTORY_LOAD_DONE"));
        });
    });
}

HistoryPage* addHistoryPage(CTesseraDlg& window) {
    auto* manager = window.findChild<CTessera_DlgProfile*>();
    if (!manager) return nullptr;
    auto* page = new HistoryPage(window);
    manager->addPage("HISTORY_TAB", page);
    QObject::connect(&window.events(), &MainWindowEvents::languageChanged, page,
                     &HistoryPage::applyLanguage);
    // The tray menu's items do what the page's buttons do.
    QObject::connect(&window, &CTesseraDlg::saveSnapshotRequested, page,
                     &HistoryPage::saveSnapshot);
    QObject::connect(&window, &CTesseraDlg::loadSnapshotRequested, page,
                     &HistoryPage::loadSnapshot);
    return page;
}

}  // namespace tessera
