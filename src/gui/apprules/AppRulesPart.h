#pragma once
// Profiles that follow the application in front. Reads the rules file (and follows it when
// it changes, e.g. through `tessera-cli rules`), listens to the focus sources, watches the
// running processes while a process rule exists and a keyboard is there, and switches the
// on-board profile through the transaction runner as the profile menu does: only the
// information block (and a named user mode's colour page), never key maps or macros.

#include <QFileSystemWatcher>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/apprules/AppSwitchPolicy.h"
#include "gui/apprules/FocusSource.h"
#include "gui/mainwindow/MainWindowParts.h"

namespace tessera {

class AppRulesPart : public MainWindowPart {
    Q_OBJECT
  public:
    explicit AppRulesPart(MainWindowContext& context);
    ~AppRulesPart() override;

    // The application in front, from a helper that knows it (a desktop's own script): what a
    // session-bus method such as SetFocusedApplication(appId, title) calls.
    void setFocusedApplication(const QString& appId, const QString& title);
    // Reads the rules file again; a bad file keeps the rules in use and says why (stderr).
    void reloadRules();

  private:
    void onFocus(const FocusedApplication& focus);
    void onProfileChanged();
    void watchRulesFile();
    void updateProcessWatch();
    void readProcesses();
    // Decides now, switches or sets the timer for the next decision.
    void check();
    void switchTo(const AppRuleTarget& target);
    bool keyboardBusy() const;

    MainWindowContext& context_;
    AppSwitchPolicy policy_;
    std::vector<std::unique_ptr<FocusSource>> sources_;
    QFileSystemWatcher watcher_;
    QTimer decideTimer_;
    QTimer processTimer_;
    QString rulesPath_;
    int lastSeenActive_ = -1;
    bool switching_ = false;
};

// Called once by the main window.
std::unique_ptr<MainWindowPart> createAppRulesPart(MainWindowContext& context);

}  // namespace tessera
