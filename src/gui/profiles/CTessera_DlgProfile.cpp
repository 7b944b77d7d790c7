/*
 * Builds and runs the profile manager dialog. prepare() loads the skin, builds the button images
 * and controls on its first call only, then refills the table with one row per on-board profile's
 * cache file and checks the active one. Adding, loading, deleting or ticking a row enables Apply.
 * onApply hands the rows and the checked row to ProfileManager inside the caller's transaction,
 * then re-checks the profile the keyboard reports. The filling_ flag marks changes the code makes
 * itself, so onItemChanged does not count them as the user's. Pages from addPage share a tab bar
 * with the list, which is always tab 0.
 */
#include "gui/profiles/CTessera_DlgProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>

#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/PathTable.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileManager.h"
#include "gui/mainwindow/AccessibleNames.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/UiThread.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ImageButtonPlacement.h"
#include "gui/widgets/TabOrder.h"

namespace tessera {
namespace {

// Column indices, also used to index kColumnWidths: 60 px for the check box, 120 for the name and
// 230 for the folder, the last stretching.
enum Column { kActiveColumn = 0, kNameColumn, kFolderColumn };
constexpr int kColumnWidths[] = {60, 120, 230};
// Minimum width in pixels of the page tab bar; placePages caps it at the list's width.
constexpr int kPageTabsWidth = 300;

struct ButtonEntry {
    int id;
    const char* skinKey;
    const char* captionKey;
};

// One entry per push button: id, skin ini key for its place, and language key for its caption.
// createControls and applyLanguage both walk this table.
constexpr ButtonEntry kButtons[] = {
    {CTessera_DlgProfile::kOk, "CONTROL_OK", "PROFILE_OK"},
    {CTessera_DlgProfile::kCancel, "CONTROL_CANCEL", "PROFILE_CANCLE"},
    {CTessera_DlgProfile::kAdd, "FUNC_ADD", "PROFILE_DLG_ADD"},
    {CTessera_DlgProfile::kLoad, "FUNC_LOAD", "PROFILE_DLG_LOAD"},
    {CTessera_DlgProfile::kDelete, "FUNC_DELETE", "PROFILE_DLG_DELETE"},
    {CTessera_DlgProfile::kApply, "CONTROL2_APPLY", "PROFILE_APPLY"},
};

// A file's row: its name without the extension and its folder.
ProfileListRow rowOfFile(const QString& path) {
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: "/p/My.set.bin" gives folder "/p" and name
    // "My.set".
    return {info.absolutePath().toStdString(), info.completeBaseName().toStdString()};
}

QString withoutTrailingSlash(const std::string& folder) {
    QString f = QString::fromStdString(folder);
    while (f.size() > 1 && f.endsWith('/')) f.chop(1);
    return f;
}

}  // namespace

CTessera_DlgProfile::CTessera_DlgProfile(QWidget* parent, Services services)
    : CBaseDialog(parent, QString::fromStdString(services.paths.profileIni),
                  QString::fromStdString(services.paths.skinFolder)),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("CTessera_DlgProfile"));
    setModal(true);
}

QString CTessera_DlgProfile::text(const char* key) const {
    return QString::fromStdString(services_.lang.text(key));
}

CPngButton* CTessera_DlgProfile::button(int controlId) const {
    // Linear search over the few buttons; nullptr before createControls or for an id not in
    // kButtons.
    for (const auto& [id, b] : buttons_) {
        if (id == controlId) return b;
    }
    return nullptr;
}

SkinLoadResult CTessera_DlgProfile::prepare() {
    // A skin failure is returned as is, with no controls built.
    if (SkinLoadResult r = setupScreen(); !r) return r;
    // The button pictures are decoded once a run. A skin without a disabled picture shows
    // disabled buttons with the pressed one.
    if (!images_.isLoaded()) {
        const QDir d(skinFolder());
        const QString pressed = d.filePath(QStringLiteral("Profile_down.jpg"));
        const QString disabled = d.filePath(QStringLiteral("Profile_disable.jpg"));
        if (SkinLoadResult r = images_.load({d.filePath(QStringLiteral("Profile_normal.jpg")),
                                             d.filePath(QStringLiteral("Profile_over.jpg")),
                                             pressed, QFile::exists(disabled) ? disabled : pressed},
                                            size());
            !r) {
            return r;
        }
        createControls();
    }
    applyLanguage();

    // Suppresses onItemChanged while rows are rebuilt, so the rebuild does not enable Apply.
    filling_ = true;
    // Rows added by hand at an earlier opening are dropped; each opening starts from the on-board
    // rows only.
    list_->setRowCount(0);
    for (int n = 0; n < kOnboardProfiles; ++n) {
        appendRow(rowOfFile(QString::fromStdString(ProfileCachePath(services_.paths, n))));
    }
    const int active = services_.activeProfile();
    // An unknown (-1) or out-of-range active profile leaves every row unchecked.
    if (active >= 0 && active < list_->rowCount()) {
        list_->item(active, kActiveColumn)->setCheckState(Qt::Checked);
    }
    filling_ = false;
    setApplyEnabled(false);
    // open_ is set last, so isOpenNow() turns true only once the list is filled and Apply is off.
    open_ = true;
    return SkinLoadResult::success();
}

int CTessera_DlgProfile::openModal() {
    // A failed skin load ends here as Rejected without entering the modal loop.
    if (!prepare()) return QDialog::Rejected;
    return exec();
}

void CTessera_DlgProfile::createControls() {
    for (const ButtonEntry& entry : kButtons) {
        auto* b = new CPngButton(this);
        // Object names follow the ids, for example "control1010" for Add.
        b->setObjectName(QStringLiteral("control%1").arg(entry.id));
        placeImageButton(*b, ini(), QString::fromLatin1(entry.skinKey), images_);
        b->setCaptionFont(CPngButton::defaultCaptionFamily(), 9, true);
        buttons_.emplace_back(entry.id, b);
        const int id = entry.id;
        // The id is captured by value; each button's click is sent to the matching handler.
        connect(b, &CPngButton::clicked, this, [this, id] {
            switch (id) {
                case kOk:
                    accept();
                    break;
                case kCancel:
                    reject();
                    break;
                case kAdd:
                    onAdd();
                    break;
                case kLoad:
                    onLoad();
                    break;
                case kDelete:
                    onDelete();
                    break;
                case kApply:
                    onApply();
                    break;
                default:
                    break;
            }
        });
    }

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("profileTitle"));
    placeControl(*title_, ini(), QStringLiteral("PROFILE_TITLE"));
    title_->setStyleSheet(QStringLiteral("color: #e9ecf2; font-weight: bold; font-size: 15px;"));

    // Three columns, in the order of Column.
    list_ = new QTableWidget(0, 3, this);
    list_->setObjectName(QStringLiteral("control%1").arg(kList));
    placeControl(*list_, ini(), QStringLiteral("PROGRAM_LIST"));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setTabKeyNavigation(false);  // Tab leaves the list; the arrows move within it
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, kColumnWidths[c]);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setStyleSheet(QStringLiteral(
        "QTableWidget { background: #101216; color: #e9ecf2; gridline-color: #262a34;"
        " border: 1px solid #23272f; selection-background-color: #178f82; }"
        "QHeaderView::section { background: #181b21; color: #8a91a0; border: none;"
        " border-right: 1px solid #262a34; padding: 4px; }"
        "QTableWidget::indicator { width: 13px; height: 13px; border: 1px solid #5c6270;"
        " border-radius: 3px; background: #181b21; }"
        "QTableWidget::indicator:checked { background: #36d6c3; border-color: #5cebd9; }"));
    // itemChanged also fires for programmatic changes; onItemChanged filters those through
    // filling_.
    connect(list_, &QTableWidget::itemChanged, this, &CTessera_DlgProfile::onItemChanged);
    // Pages added before the controls existed get their tab bar here; later ones are handled by
    // addPage.
    if (!pages_.empty()) createPageTabs();
    orderTabs();
}

void CTessera_DlgProfile::addPage(const char* captionKey, QWidget* page) {
    page->setParent(this);
    page->hide();
    pages_.emplace_back(captionKey, page);
    // While list_ is null the controls are not built yet, and createControls will build the tabs.
    if (list_) {
        if (!pageTabs_) {
            createPageTabs();
        } else {
            pageTabs_->addTab(text(captionKey));
            // Re-placed because a new caption can widen the tab bar.
            placePages();
        }
        orderTabs();
    }
}

void CTessera_DlgProfile::createPageTabs() {
    // Right of the title; a page takes the place of the list and the buttons below it.
    pageTabs_ = new QTabBar(this);
    pageTabs_->setObjectName(QStringLiteral("profilePages"));
    pageTabs_->setDrawBase(false);
    pageTabs_->setExpanding(false);
    pageTabs_->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #181b21; color: #8a91a0; border: 1px solid #262a34;"
        " padding: 4px 10px; }"
        "QTabBar::tab:selected { background: #101216; color: #e9ecf2; border-color: #36d6c3; }"));
    pageTabs_->addTab(text("PROFILE_TAB_LIST"));
    for (const auto& [key, page] : pages_) pageTabs_->addTab(text(key));
    placePages();
    connect(pageTabs_, &QTabBar::currentChanged, this, &CTessera_DlgProfile::showPage);
    pageTabs_->show();
}

void CTessera_DlgProfile::placePages() {
    const QRect listArea = list_->geometry();
    // Pages span from the list's top-left corner down to the bottom of the Apply button's row.
    const QRect rowArea = button(kApply)->geometry();
    // As wide as the captions need, up to the list's width.
    const int width =
        std::min(listArea.width(), std::max(kPageTabsWidth, pageTabs_->sizeHint().width()));
    // Right-aligned with the list and given the title's y and height.
    pageTabs_->setGeometry(listArea.right() + 1 - width, title_->y(), width, title_->height());
    for (const auto& [key, page] : pages_) {
        page->setGeometry(QRect(listArea.topLeft(), QPoint(listArea.right(), rowArea.bottom())));
    }
}

void CTessera_DlgProfile::orderTabs() {
    // Tab order: tabs, list, Add, Load, Delete, Apply, each page, then OK and Cancel.
    std::vector<QWidget*> order{pageTabs_, list_};
    for (const int id : {kAdd, kLoad, kDelete, kApply}) order.push_back(button(id));
    for (const auto& [key, page] : pages_) order.push_back(page);
    order.push_back(button(kOk));
    order.push_back(button(kCancel));
    chainTabOrder(order);
}

void CTessera_DlgProfile::showPage(int index) {
    // Valid indices run from 0 to pages_.size(), one tab per page plus the list; others are
    // ignored.
    if (!pageTabs_ || index < 0 || index > static_cast<int>(pages_.size())) return;
    // The tab bar's currentChanged also calls this method; the check avoids setting the index it
    // already shows.
    if (pageTabs_->currentIndex() != index) pageTabs_->setCurrentIndex(index);
    list_->setVisible(index == 0);
    for (int id : {kAdd, kLoad, kDelete, kApply}) button(id)->setVisible(index == 0);
    for (std::size_t n = 0; n < pages_.size(); ++n) {
        // Page n sits on tab n + 1.
        pages_[n].second->setVisible(static_cast<int>(n) + 1 == index);
    }
}

void CTessera_DlgProfile::applyLanguage() {
    setWindowTitle(text("PROFILE_DLG_TITLE"));
    title_->setText(text("PROFILE_DLG_TITLE"));
    list_->setHorizontalHeaderLabels(
        {text("PROFILE_COL_ACTIVE"), text("PROFILE_COL_NAME"), text("PROFILE_COL_PATH")});
    // Every button exists here, since prepare runs this after createControls.
    for (const ButtonEntry& entry : kButtons) button(entry.id)->setText(text(entry.captionKey));
    if (pageTabs_) {
        pageTabs_->setTabText(0, text("PROFILE_TAB_LIST"));
        for (std::size_t n = 0; n < pages_.size(); ++n) {
            pageTabs_->setTabText(static_cast<int>(n) + 1, text(pages_[n].first));
        }
        // Captions change width with the language, so the tabs are re-placed.
        placePages();
    }
    applyAccessibleNames(*this, services_.lang, services_.lang.languageIndex());
}

void CTessera_DlgProfile::appendRow(const ProfileListRow& row) {
    // filling_ is saved and restored, so this works both inside prepare's fill and on its own from
    // onAdd or onLoad.
    const bool wasFilling = filling_;
    filling_ = true;
    const int r = list_->rowCount();
    list_->insertRow(r);
    auto* check = new QTableWidgetItem();
    // Only the check column is user-checkable, and no cell is editable.
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    list_->setItem(r, kActiveColumn, check);
    auto* name = new QTableWidgetItem(QString::fromStdString(row.name));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    list_->setItem(r, kNameColumn, name);
    auto* folder = new QTableWidgetItem(QString::fromStdString(row.folder));
    folder->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The tooltip shows the full file path, which the columns split in two.
    folder->setToolTip(QString::fromStdString(row.filePath()));
    list_->setItem(r, kFolderColumn, folder);
    filling_ = wasFilling;
}

std::vector<ProfileListRow> CTessera_DlgProfile::rows() const {
    std::vector<ProfileListRow> result;
    for (int r = 0; r < list_->rowCount(); ++r) {
        // Rows are rebuilt from the cell texts, folder first and then name, as rowOfFile builds
        // them.
        result.push_back({list_->item(r, kFolderColumn)->text().toStdString(),
                          list_->item(r, kNameColumn)->text().toStdString()});
    }
    return result;
}

int CTessera_DlgProfile::checkedRow() const {
    for (int r = 0; r < list_->rowCount(); ++r) {
        // Returns the first checked row; onItemChanged keeps it the only one.
        if (list_->item(r, kActiveColumn)->checkState() == Qt::Checked) return r;
    }
    return -1;
}

void CTessera_DlgProfile::onItemChanged(QTableWidgetItem* item) {
    // Ignores changes made by the code and any change outside the check column.
    if (filling_ || item->column() != kActiveColumn) return;
    // Unchecking the only checked row leaves none checked, which still enables Apply.
    if (item->checkState() == Qt::Checked) {
        // At most one row is checked.
        filling_ = true;
        for (int r = 0; r < list_->rowCount(); ++r) {
            if (r != item->row()) list_->item(r, kActiveColumn)->setCheckState(Qt::Unchecked);
        }
        filling_ = false;
    }
    setApplyEnabled(true);
}

void CTessera_DlgProfile::setApplyEnabled(bool enabled) {
    // The state is atomic because applyEnabled() is read from other threads.
    applyEnabled_ = enabled;
    // Before the controls exist there is no button, but the state is still recorded.
    if (CPngButton* apply = button(kApply)) apply->setEnabled(enabled);
}

void CTessera_DlgProfile::showActive(int profile) {
    // May be called from the transaction thread; runOnUiThread blocks until the table is updated.
    // Any profile outside the rows, such as -1, unchecks them all.
    runOnUiThread(this, [this, profile] {
        // Nothing to mark before the first prepare() has built the list.
        if (!list_) return;
        filling_ = true;
        for (int r = 0; r < list_->rowCount(); ++r) {
            list_->item(r, kActiveColumn)
                ->setCheckState(r == profile ? Qt::Checked : Qt::Unchecked);
        }
        filling_ = false;
        // The table now matches the keyboard, so there is nothing to apply.
        setApplyEnabled(false);
    });
}

void CTessera_DlgProfile::onAdd() {
    const QString folder = withoutTrailingSlash(services_.paths.userFolder);
    // Makes sure the user folder exists before the file dialog opens in it.
    EnsureUserFolder(services_.paths);
    const QString path = FileDialogs::saveProfile(folder, folder + text("PROFILE_NEW"));
    if (path.isEmpty()) return;
    // If the file cannot be created, the user is told with its path and no row is added.
    if (!NewProfileImage(path.toStdString())) {
        MessageBoxes::inform(
            this, QString::fromStdString(formatWithText(
                      services_.lang.text("PROFILE_CREATE_FAILED"), path.toStdString())));
        return;
    }
    appendRow(rowOfFile(path));
    setApplyEnabled(true);
}

void CTessera_DlgProfile::onLoad() {
    const QString path = FileDialogs::openProfile(withoutTrailingSlash(services_.paths.userFolder));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty()) return;
    appendRow(rowOfFile(path));
    setApplyEnabled(true);
}

void CTessera_DlgProfile::onDelete() {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    // The list is single-selection, so the first selected item gives the row. Only the row goes;
    // the file stays.
    const int r = selected.front()->row();
    list_->removeRow(r);
    // Keeps a selection for repeated deletes. For example, deleting row 3 of 4 leaves 3 rows and
    // selects row min(3, 2) = 2.
    if (list_->rowCount() > 0) list_->selectRow(std::min(r, list_->rowCount() - 1));
    setApplyEnabled(true);
}

bool CTessera_DlgProfile::onApply() {
    const std::vector<ProfileListRow> list = rows();
    const int checked = checkedRow();
    // Files added by hand may have been moved or deleted since; they stay in the list.
    QStringList missing;
    // Only hand-added rows are checked; the on-board cache rows are not.
    for (std::size_t r = kOnboardProfiles; r < list.size(); ++r) {
        if (!fileExists(list[r].filePath())) missing << QString::fromStdString(list[r].filePath());
    }
    bool applied = false;
    // runTransaction blocks until the work has ended, so capturing locals by reference is sound.
    // `applied` stays false when the run is refused.
    const bool ran = services_.runTransaction([this, &list, checked, &applied] {
        applied = services_.profiles.applyProfileDialog(services_.settings, list, checked);
    });
    // Missing files are reported whether or not the transaction ran.
    if (!missing.isEmpty()) {
        MessageBoxes::inform(this, QString::fromStdString(formatWithText(
                                       services_.lang.text("PROFILE_FILE_MISSING"),
                                       missing.join(QStringLiteral(", ")).toStdString())));
    }
    // False keeps accept() from closing, so the user can retry.
    if (!ran || !applied) return false;
    // The check marks the profile the keyboard really has active, also after a refusal.
    showActive(services_.activeProfile());
    return true;
}

void CTessera_DlgProfile::accept() {
    // Nothing is lost when the apply does not go through: the list stays open.
    if (applyEnabled() && !onApply()) return;
    closeDialog(QDialog::Accepted);
}

void CTessera_DlgProfile::reject() {
    closeDialog(QDialog::Rejected);
}

void CTessera_DlgProfile::closeDialog(int result) {
    setApplyEnabled(false);
    // Apply is disabled and open_ cleared before done(), so other threads see the dialog closed
    // from then on.
    open_ = false;
    QDialog::done(result);
}

void CTessera_DlgProfile::keyPressEvent(QKeyEvent* event) {
    // F1 opens the help and stops there; every other key goes to the base dialog.
    if (event->key() == Qt::Key_F1) {
        if (services_.openHelp) services_.openHelp();
        event->accept();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

}  // namespace tessera
