#pragma once
// The profile manager (dialog 131): a list of profile files, the keyboard's three on-board
// profiles first, with one check box per row for the profile to make active. Add creates a
// new empty profile file, Load adds an existing one, Delete removes a row (the file stays),
// Apply stores the list and switches the keyboard to the checked on-board profile, OK
// applies and closes, Cancel closes, F1 opens the help.
//
// The main window owns one instance for the whole run and opens it modally with exec().
// Its Apply runs through the window's transaction runner, so the window keeps painting
// while the keyboard answers. The main window's profile logic asks it, from any thread,
// whether it is open and whether its Apply is enabled.

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "core/profiles/ProfileList.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinStateImages.h"

class QLabel;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;

namespace tessera {

class AppSettings;
class CPngButton;
class LanguageTables;
class ProfileManager;
struct PathTable;

class CTessera_DlgProfile : public CBaseDialog {
    Q_OBJECT
  public:
    // Control ids of the dialog.
    static constexpr int kList = 1007;
    static constexpr int kLoad = 1008;
    static constexpr int kAdd = 1010;
    static constexpr int kDelete = 1011;
    static constexpr int kApply = 1012;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    struct Services {
        const PathTable& paths;
        const LanguageTables& lang;
        AppSettings& settings;
        ProfileManager& profiles;
        // The keyboard's active profile as last read (-1 unknown).
        std::function<int()> activeProfile;
        // Runs `work` off the window's thread and returns once it has ended; false when
        // another transaction is under way and nothing ran.
        std::function<bool(const std::function<void()>& work)> runTransaction;
        std::function<void()> openHelp;
    };

    CTessera_DlgProfile(QWidget* parent, Services services);

    // Skin, controls and rows, as at every opening; the dialog then counts as open. Fails
    // (the program must end) when a skin image is missing.
    SkinLoadResult prepare();
    // prepare(), then the modal loop. QDialog::Rejected when the skin failed.
    int openModal();

    bool isOpenNow() const { return open_.load(); }
    bool applyEnabled() const { return applyEnabled_.load(); }
    // Checks row `profile` (an on-board profile) and disables Apply.
    void showActive(int profile);

    // A page of a later layer (the application rules): a tab captioned with language key
    // `captionKey` shows it in the place of the list and its row of buttons.
    void addPage(const char* captionKey, QWidget* page);
    // Shows page `index`: 0 the profile list, then the added pages in order.
    void showPage(int index);

    // For tests.
    QTableWidget* list() const { return list_; }
    QTabBar* pageTabs() const { return pageTabs_; }
    CPngButton* button(int controlId) const;
    // The row that is checked, -1 for none.
    int checkedRow() const;
    std::vector<ProfileListRow> rows() const;

    void onAdd();
    void onLoad();
    void onDelete();
    // Stores the list and switches the keyboard; false when nothing was applied.
    bool onApply();

  public slots:
    void accept() override;
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void createControls();
    void createPageTabs();
    // The tabs right of the title, each page in the place of the list and its buttons.
    void placePages();
    // Tab as the eye reads: the page tabs, the shown page (the list and the buttons below it),
    // then OK and Cancel.
    void orderTabs();
    void applyLanguage();
    void appendRow(const ProfileListRow& row);
    void setApplyEnabled(bool enabled);
    void onItemChanged(QTableWidgetItem* item);
    void closeDialog(int result);
    QString text(const char* key) const;

    Services services_;
    SkinStateImages images_;
    QTableWidget* list_ = nullptr;
    QLabel* title_ = nullptr;
    QTabBar* pageTabs_ = nullptr;
    std::vector<std::pair<const char*, QWidget*>> pages_;
    std::vector<std::pair<int, CPngButton*>> buttons_;
    std::atomic<bool> open_{false};
    std::atomic<bool> applyEnabled_{false};
    bool filling_ = false;
};

}  // namespace tessera
