/*
 * Builds the rules page and keeps its widgets in step with the rules the part holds. refresh()
 * rebuilds every widget from part_.rules() with filling_ set, so the change signals it sets off do
 * not save. shown() reads the widgets back into an AppRuleSet. save(), addRule(), moveSelected()
 * and removeSelected() edit that set, hand it to part_.saveRules(), and rebuild the page from the
 * rules in use. kinds_ must stay index for index with the table rows, because shown() takes each
 * row's kind from it.
 */
#include "gui/apprules/AppRulesPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/apprules/AppRulesFile.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/UserFolders.h"
#include "core/profiles/ProfileBackup.h"
#include "gui/apprules/AppRulesPart.h"
#include "gui/apprules/DesktopHelperInstaller.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MessageBoxes.h"

namespace tessera {

namespace {

// Index i of every profile box names profile i; the fallback box puts its "leave" entry first, so
// there the index is the profile plus one.
constexpr std::array<const char*, kAppRuleProfiles> kProfileKeys{"PROFILE_1", "PROFILE_2",
                                                                 "PROFILE_3"};
// Pixel widths of the first three columns; the fourth, the mode column, stretches over the rest.
constexpr int kColumnWidths[] = {130, 130, 90};

// The profile manager's colours (its list's style sheet).
const char* const kPageStyle =
    "QWidget { color: #e9ecf2; }"
    "QWidget#appRulesPage { background: #16191e; }"
    "QTableWidget { background: #101216; gridline-color: #262a34; border: 1px solid #23272f;"
    " selection-background-color: #178f82; }"
    "QHeaderView::section { background: #181b21; color: #8a91a0; border: none;"
    " border-right: 1px solid #262a34; padding: 4px; }"
    "QPushButton, QComboBox, QLineEdit { background: #181b21; border: 1px solid #2e333d;"
    " border-radius: 3px; padding: 3px 8px; }"
    "QPushButton:hover { border-color: #36d6c3; }"
    "QPushButton:disabled { color: #5c6270; }"
    "QComboBox QAbstractItemView { background: #181b21; selection-background-color: #178f82; }"
    "QCheckBox::indicator { width: 13px; height: 13px; border: 1px solid #5c6270;"
    " border-radius: 3px; background: #181b21; }"
    "QCheckBox::indicator:checked { background: #36d6c3; border-color: #5cebd9; }"
    "QLabel#rulesMessage { color: #f2b35c; font-size: 11px; }";

}  // namespace

AppRulesPage::AppRulesPage(AppRulesPart& part, AppServices& app, QWidget* parent)
    : QWidget(parent), part_(part), app_(app) {
    // The object name is what the QWidget#appRulesPage selector in kPageStyle matches.
    setObjectName(QStringLiteral("appRulesPage"));
    // Opaque: the dialog's picture has the profile list's buttons drawn where this page lies.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kPageStyle));

    pause_ = new QCheckBox(this);
    pause_->setObjectName(QStringLiteral("rulesPause"));
    fallbackLabel_ = new QLabel(this);
    fallback_ = new QComboBox(this);
    fallback_->setObjectName(QStringLiteral("rulesFallback"));
    auto* top = new QHBoxLayout;
    top->addWidget(pause_);
    top->addStretch();
    top->addWidget(fallbackLabel_);
    top->addWidget(fallback_);

    // Rows are added only by refresh(); columns 0 and 1 hold items, while columns 2 and 3 hold
    // combo boxes set as cell widgets.
    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("rulesTable"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);  // Tab leaves the table; the arrows move within it
    // With AnyKeyPressed, typing on a selected cell starts editing it, and each committed edit
    // emits itemChanged and so saves.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < 3; ++c) table_->setColumnWidth(c, kColumnWidths[c]);
    table_->horizontalHeader()->setStretchLastSection(true);

    newPattern_ = new QLineEdit(this);
    newPattern_->setObjectName(QStringLiteral("rulesNewPattern"));
    add_ = new QPushButton(this);
    pick_ = new QPushButton(this);
    up_ = new QPushButton(this);
    down_ = new QPushButton(this);
    remove_ = new QPushButton(this);
    auto* row = new QHBoxLayout;
    row->addWidget(newPattern_, 1);
    for (QPushButton* b : {add_, pick_, up_, down_, remove_}) row->addWidget(b);

    helper_ = new QPushButton(this);
    helper_->setObjectName(QStringLiteral("rulesInstallHelper"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("rulesMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(helper_);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(row);
    layout->addLayout(bottom);
    layout->addWidget(message_);

    connect(pause_, &QCheckBox::toggled, this, [this](bool on) {
        // refresh() sets this box as well; filling_ keeps that from counting as a user toggle.
        if (filling_) return;
        if (!part_.setPaused(on)) save();  // tells the failure, shows the rules in use
    });
    // activated is emitted only for a user's pick, not for the setCurrentIndex in refresh(), so no
    // filling_ test is needed.
    connect(fallback_, &QComboBox::activated, this, [this] { save(); });
    connect(table_, &QTableWidget::itemChanged, this, [this] {
        // Item changes made while refresh() fills the table are not saved.
        if (!filling_) save();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        // The field is cleared only when a rule was added, so blank text stays as typed.
        if (addRule(newPattern_->text())) newPattern_->clear();
    });
    // Enter in the field works as the add button.
    connect(newPattern_, &QLineEdit::returnPressed, add_, &QPushButton::click);
    connect(pick_, &QPushButton::clicked, this, &AppRulesPage::pickOpenApplication);
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(remove_, &QPushButton::clicked, this, &AppRulesPage::removeSelected);
    connect(helper_, &QPushButton::clicked, this, &AppRulesPage::installDesktopHelper);
    connect(&part_, &AppRulesPart::rulesChanged, this, [this] {
        // What the page itself saved is shown already: an edit under way stays.
        if (!(shown() == part_.rules())) refresh();
        showMessage();
    });
    applyLanguage();
    refresh();
}

// The caption for key in the program's current language.
QString AppRulesPage::text(const char* key) const {
    return QString::fromStdString(app_.lang.text(key));
}

// Ends with refresh() because the combo box entries and the process note are language text too.
void AppRulesPage::applyLanguage() {
    pause_->setText(text("RULES_PAUSE"));
    fallbackLabel_->setText(text("RULES_FALLBACK"));
    table_->setHorizontalHeaderLabels({text("RULES_COL_APP"), text("RULES_COL_TITLE"),
                                       text("RULES_COL_PROFILE"), text("RULES_COL_MODE")});
    newPattern_->setPlaceholderText(text("RULES_NEW_HINT"));
    add_->setText(text("RULES_ADD"));
    pick_->setText(text("RULES_PICK"));
    up_->setText(text("RULES_UP"));
    down_->setText(text("RULES_DOWN"));
    remove_->setText(text("RULES_REMOVE"));
    helper_->setText(text("RULES_HELPER"));
    refresh();
}

void AppRulesPage::refresh() {
    const AppRuleSet& rules = part_.rules();
    filling_ = true;
    pause_->setChecked(rules.paused);
    fallback_->clear();
    fallback_->addItem(text("RULES_FALLBACK_LEAVE"));
    for (const char* key : kProfileKeys) fallback_->addItem(text(key));
    // For example, fallback profile 1 selects entry 2, and no fallback selects entry 0, "leave".
    fallback_->setCurrentIndex(rules.fallback ? *rules.fallback + 1 : 0);
    // Read before the table is emptied and restored afterwards, clamped to the new last row. With
    // no selection, or no rows left, the row is -1, which select() ignores.
    const int selected = selectedRow();
    table_->setRowCount(0);
    // Rebuilt alongside the rows so that kinds_[row] is always that row's kind.
    kinds_.clear();
    for (const AppRule& rule : rules.rules) {
        table_->insertRow(table_->rowCount());
        kinds_.push_back(rule.kind);
        fillRow(table_->rowCount() - 1, rule);
    }
    filling_ = false;
    select(std::min(selected, table_->rowCount() - 1));
    showMessage();
}

void AppRulesPage::fillRow(int row, const AppRule& rule) {
    auto* application = new QTableWidgetItem(QString::fromStdString(rule.pattern));
    table_->setItem(row, kApplicationColumn, application);
    // A process rule shows the language note in its title cell, made enabled and selectable but
    // not editable; shown() never reads that cell for process rules.
    const bool process = rule.kind == AppRuleKind::Process;
    auto* title =
        new QTableWidgetItem(process ? text("RULES_PROCESS") : QString::fromStdString(rule.title));
    if (process) title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table_->setItem(row, kTitleColumn, title);

    // Each row gets its own pair of boxes; the mode box is captured by the profile box's handler
    // so that it can be refilled for the new profile.
    auto* profile = new QComboBox;
    for (const char* key : kProfileKeys) profile->addItem(text(key));
    profile->setCurrentIndex(rule.target.profile);
    table_->setCellWidget(row, kProfileColumn, profile);
    auto* mode = new QComboBox;
    fillModes(mode, rule.target.profile, rule.target.userMode);
    table_->setCellWidget(row, kModeColumn, mode);
    connect(profile, &QComboBox::activated, this, [this, mode](int index) {
        // Another profile has other modes: the mode is kept by its number.
        fillModes(
            mode, index,
            mode->currentIndex() > 0 ? std::optional<int>(mode->currentIndex() - 1) : std::nullopt);
        save();
    });
    connect(mode, &QComboBox::activated, this, [this] { save(); });
}

// Entry 0 is "no mode", followed by one "n: name" entry for each of the profile's kUserModeCount
// modes, so the box index is the mode plus one.
void AppRulesPage::fillModes(QComboBox* box, int profile, std::optional<int> mode) const {
    box->clear();
    box->addItem(text("RULES_MODE_NONE"));
    const auto names = UserModeFile::ofProfile(app_.paths, profile).names();
    for (int n = 0; n < kUserModeCount; ++n) {
        box->addItem(QStringLiteral("%1: %2").arg(n).arg(QString::fromStdString(names[n])));
    }
    box->setCurrentIndex(mode ? *mode + 1 : 0);
}

QComboBox* AppRulesPage::profileBox(int row) const {
    return qobject_cast<QComboBox*>(table_->cellWidget(row, kProfileColumn));
}

QComboBox* AppRulesPage::modeBox(int row) const {
    return qobject_cast<QComboBox*>(table_->cellWidget(row, kModeColumn));
}

// Rows are read in table order. An empty profile box reports index -1, which max() turns into
// profile 0.
AppRuleSet AppRulesPage::shown() const {
    AppRuleSet rules;
    rules.paused = pause_->isChecked();
    if (fallback_->currentIndex() > 0) rules.fallback = fallback_->currentIndex() - 1;
    for (int row = 0; row < table_->rowCount(); ++row) {
        AppRule rule;
        rule.kind = kinds_[static_cast<std::size_t>(row)];
        // Trimmed, so a pattern of only spaces reads as empty and save() drops it.
        rule.pattern = table_->item(row, kApplicationColumn)->text().trimmed().toStdString();
        if (rule.kind == AppRuleKind::Application) {
            rule.title = table_->item(row, kTitleColumn)->text().trimmed().toStdString();
        }
        rule.target.profile = std::max(profileBox(row)->currentIndex(), 0);
        if (modeBox(row)->currentIndex() > 0)
            rule.target.userMode = modeBox(row)->currentIndex() - 1;
        rules.rules.push_back(std::move(rule));
    }
    return rules;
}

// The rules in use can differ from what is shown after the save: dropped empty patterns, a failed
// write, or the part refusing the file. In that case the page is rebuilt from them. When they
// match, nothing is rebuilt, so the selection and the widgets stay as they are.
void AppRulesPage::save() {
    AppRuleSet rules = shown();
    // A rule needs an application: one whose pattern was emptied is taken away.
    std::erase_if(rules.rules, [](const AppRule& rule) { return rule.pattern.empty(); });
    if (!part_.saveRules(rules)) {
        MessageBoxes::inform(
            this, QString::fromStdString(formatWithText(app_.lang.text("RULES_SAVE_FAILED"),
                                                        AppRulesFile::defaultPath())));
    }
    if (!(shown() == part_.rules())) refresh();
}

// Builds on what the page shows and appends the new rule last. It refreshes whatever the save
// returned, selects the last row, and returns true even when the write failed.
bool AppRulesPage::addRule(const QString& pattern) {
    const QString trimmed = pattern.trimmed();
    if (trimmed.isEmpty()) return false;
    AppRuleSet rules = shown();
    AppRule rule;
    rule.pattern = trimmed.toStdString();
    // The keyboard's active profile kept within 0 to 2; an index of -1, the value the part treats
    // as no keyboard, gives profile 0.
    rule.target.profile = std::clamp(app_.keyboard.activeProfileIndex.load(), 0, 2);
    rules.rules.push_back(rule);
    if (!part_.saveRules(rules)) {
        MessageBoxes::inform(
            this, QString::fromStdString(formatWithText(app_.lang.text("RULES_SAVE_FAILED"),
                                                        AppRulesFile::defaultPath())));
    }
    refresh();
    select(table_->rowCount() - 1);
    return true;
}

int AppRulesPage::selectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    // Selection is single-row, so the first range's top row is the selected row.
    return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void AppRulesPage::select(int row) {
    if (row >= 0 && row < table_->rowCount()) table_->selectRow(row);
}

// Swaps the selected rule with its neighbour and saves. For example, row 0 with step -1 gives -1
// and nothing happens. The save's result is not checked, because refresh() shows the rules in use
// either way, and select(to) then follows the moved rule.
void AppRulesPage::moveSelected(int step) {
    const int row = selectedRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= table_->rowCount()) return;
    AppRuleSet rules = shown();
    std::swap(rules.rules[static_cast<std::size_t>(row)],
              rules.rules[static_cast<std::size_t>(to)]);
    part_.saveRules(rules);
    refresh();
    select(to);
}

// After removing the last row, the new last row is selected; removing the only row leaves nothing
// selected.
void AppRulesPage::removeSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    AppRuleSet rules = shown();
    rules.rules.erase(rules.rules.begin() + row);
    part_.saveRules(rules);
    refresh();
    select(std::min(row, table_->rowCount() - 1));
}

// Each entry shows and adds the application's first id, so every entry needs at least one id. A
// title is cut to 60 characters in the label only.
void AppRulesPage::pickOpenApplication() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rulesOpenApplications"));
    for (const FocusedApplication& application : part_.openApplications()) {
        const QString id = QString::fromStdString(application.ids.front());
        QString label = id;
        if (!application.title.empty()) {
            label += QStringLiteral(" — ") + QString::fromStdString(application.title).left(60);
        }
        // The picked entry adds a rule whose pattern is that id.
        menu.addAction(label, this, [this, id] { addRule(id); });
    }
    // With no open applications, a single disabled entry says so.
    if (menu.isEmpty()) menu.addAction(text("RULES_PICK_NONE"))->setEnabled(false);
    // Opens just under the pick button and blocks until the menu closes.
    menu.exec(pick_->mapToGlobal(QPoint(0, pick_->height())));
}

// Helpers are chosen from XDG_CURRENT_DESKTOP, the program's folder and the user's data folder,
// and installed one by one. A failure adds its line and the rest still run; a success adds a done
// line followed by the helper's enable command. The report replaces the previous one.
void AppRulesPage::installDesktopHelper() {
    const std::vector<DesktopHelper> helpers = DesktopHelperInstaller::helpersFor(
        qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QString::fromStdString(app_.paths.exeFolder),
        QString::fromStdString(UserFolders::dataHome()));
    QStringList report;
    for (const DesktopHelper& helper : helpers) {
        const QString failure = DesktopHelperInstaller::install(helper);
        if (!failure.isEmpty()) {
            report << QString::fromStdString(
                formatWithText(app_.lang.text("RULES_HELPER_FAILED"), failure.toStdString()));
            continue;
        }
        report << QString::fromStdString(formatWithText(app_.lang.text("RULES_HELPER_DONE"),
                                                        helper.target.toStdString()))
               << helper.enableCommand;
    }
    helperReport_ = report.join('\n');
    showMessage();
}

// The file's problem comes first and the helper report after; with neither, the label is emptied.
void AppRulesPage::showMessage() {
    QStringList lines;
    if (!part_.problem().isEmpty()) {
        lines << QString::fromStdString(
            formatWithText(app_.lang.text("RULES_FILE_BAD"), part_.problem().toStdString()));
    }
    if (!helperReport_.isEmpty()) lines << helperReport_;
    message_->setText(lines.join('\n'));
}

}  // namespace tessera
