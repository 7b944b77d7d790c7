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

class AppRulesPage;
class CTessera_DlgProfile;

class AppRulesPart : public MainWindowPart {
    Q_OBJECT
  public:
    explicit AppRulesPart(MainWindowContext& context);
    ~AppRulesPart() override;

    // The rules page, as a page of the profile manager.
    void addPageTo(CTessera_DlgProfile& profileManager);
    AppRulesPage* page() const { return page_; }

    // The application in front, from a helper that knows it (a desktop's own script): what a
    // session-bus method such as SetFocusedApplication(appId, title) calls.
    void setFocusedApplication(const QString& appId, const QString& title);
    // Reads the rules file again; a bad file keeps the rules in use and says why (stderr and
    // problem()).
    void reloadRules();

    // The rules in use, and why the rules file was refused at its last reading (empty: it
    // was read, or there is none).
    const AppRuleSet& rules() const { return policy_.rules(); }
    const QString& problem() const { return problem_; }
    // Writes the rules file (a refused one is first set aside as "<file>.damaged") and
    // follows it; false when it could not be written.
    bool saveRules(const AppRuleSet& rules);
    // Pauses or resumes every rule: the file's "paused", as `tessera-cli rules pause`.
    bool setPaused(bool paused);
    // The applications with a window open now, as the focus source sees them, and those a
    // desktop's helper named; one entry per application id.
    std::vector<FocusedApplication> openApplications() const;

  signals:
    // The rules in use or the file's problem changed.
    void rulesChanged();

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
    QString problem_;
    AppRulesPage* page_ = nullptr;
    std::vector<FocusedApplication> helperApplications_;
    int lastSeenActive_ = -1;
    bool switching_ = false;
};

// Called once by the main window.
std::unique_ptr<MainWindowPart> createAppRulesPart(MainWindowContext& context);

}  // namespace tessera
