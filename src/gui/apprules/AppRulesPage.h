#pragma once
// The application rules as a page of the profile manager: the rules in order (application,
// window title, profile, lighting mode), added by typing an application id or by picking one
// of the applications open now, moved up and down and removed; the profile when no rule
// matches; a switch that pauses every rule; installing the helper of a desktop that tells
// its clients nothing of the window in front. Every change is saved at once, as
// `tessera-cli rules` saves it, and the page follows the file when something else changes it.
// A rules file that was refused is named with the reason; the page keeps working on the
// rules in use.

#include <QWidget>

#include "core/apprules/AppRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tessera {

class AppRulesPart;
struct AppServices;

class AppRulesPage : public QWidget {
    Q_OBJECT
  public:
    enum Column { kApplicationColumn = 0, kTitleColumn, kProfileColumn, kModeColumn };

    AppRulesPage(AppRulesPart& part, AppServices& app, QWidget* parent = nullptr);

    void applyLanguage();
    // Shows the rules in use (and the file's problem) again.
    void refresh();

    // Adds an application rule for `pattern` (the active profile, or the first); false for
    // an empty pattern.
    bool addRule(const QString& pattern);
    // The selected rule one place up (-1) or down (+1); removes the selected rule.
    void moveSelected(int step);
    void removeSelected();
    // The menu of the applications open now; picking one adds its rule.
    void pickOpenApplication();
    // Installs the helpers for this desktop and shows the command that enables them.
    void installDesktopHelper();

    // For tests.
    QTableWidget* table() const { return table_; }
    QCheckBox* pauseSwitch() const { return pause_; }
    QComboBox* fallback() const { return fallback_; }
    QLineEdit* newPattern() const { return newPattern_; }
    QLabel* message() const { return message_; }
    QComboBox* profileBox(int row) const;
    QComboBox* modeBox(int row) const;

  private:
    QString text(const char* key) const;
    void fillRow(int row, const AppRule& rule);
    void fillModes(QComboBox* box, int profile, std::optional<int> mode) const;
    // The rules as the page shows them.
    AppRuleSet shown() const;
    // Saves what the page shows; a failure is told and the page shows the rules in use.
    void save();
    void select(int row);
    int selectedRow() const;
    void showMessage();

    AppRulesPart& part_;
    AppServices& app_;
    QCheckBox* pause_ = nullptr;
    QLabel* fallbackLabel_ = nullptr;
    QComboBox* fallback_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLineEdit* newPattern_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* helper_ = nullptr;
    QLabel* message_ = nullptr;
    // Process rules keep their kind; the table shows a note instead of a title.
    std::vector<AppRuleKind> kinds_;
    QString helperReport_;
    bool filling_ = false;
};

}  // namespace tessera
