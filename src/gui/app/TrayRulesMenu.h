#pragma once
// The tray menu's quick items beside the profiles: "Pause application profiles" (the rules
// file's pause, as the rules page's switch and `tessera-cli rules pause|resume`), and, while
// the active profile shows the user-defined effect, its user lighting modes. Loading a mode
// is the lighting panel's own user-mode load. Refreshed each time the menu opens.

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "core/lighting/UserModeFile.h"

class QAction;
class QMenu;

namespace tessera {

class AppRulesPart;
struct MainWindowContext;

class TrayRulesMenu : public QObject {
    Q_OBJECT
  public:
    // Inserted into `menu` before `before`; `rules` may be missing (no pause item then).
    TrayRulesMenu(QMenu& menu, QAction* before, MainWindowContext& context, AppRulesPart* rules,
                  std::function<QString(const char*)> text);

    // Texts, marks and what is shown, from the rules, the keyboard and the mode files.
    void refresh();
    // Loads user mode `mode` of the active profile.
    void loadUserMode(int mode);

  private:
    MainWindowContext& context_;
    AppRulesPart* rules_;
    std::function<QString(const char*)> text_;
    QAction* pause_ = nullptr;
    QMenu* modes_ = nullptr;
    std::array<QAction*, kUserModeCount> modeItems_{};
};

}  // namespace tessera
