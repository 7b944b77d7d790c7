#pragma once
// When the application rules switch the keyboard's profile. Fed with what happens (focus,
// processes, rules, a switch the user made) and the time, it says what to write and when to
// ask again; it keeps no clock of its own, so a test drives the time.
//
// - Focus must have settled (500 ms by default) before a switch, so Alt+Tab and launchers
//   passing over other windows do not flip the profile.
// - Nothing is switched while an editor is open, a transaction runs or no keyboard is there;
//   the decision waits and is taken when asked again.
// - A switch the user made (window, tray, the keyboard's key, the command-line tool) holds
//   until the focused application changes.
// - Only changes lead to a switch: the same application in front writes nothing again.

#include <chrono>
#include <optional>
#include <vector>

#include "core/apprules/AppRules.h"

namespace tessera {

class AppSwitchPolicy {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kDefaultSettle = std::chrono::milliseconds(500);

    explicit AppSwitchPolicy(Clock::duration settle = kDefaultSettle) : settle_(settle) {}

    void setRules(AppRuleSet rules);
    const AppRuleSet& rules() const { return rules_; }
    void focusChanged(const FocusedApplication& focus, Clock::time_point now);
    void processesChanged(std::vector<RunningProcess> processes);
    // The user switched to another profile: the rules keep still until the focus moves on.
    void manualSwitch();
    // The keyboard came (again): the rules are applied afresh.
    void keyboardArrived();

    // The target to write now, if any. `activeProfile` is the keyboard's (-1 without one);
    // `busy`: an editor is open or a transaction runs. Call switched() after the write.
    std::optional<AppRuleTarget> decide(Clock::time_point now, int activeProfile, bool busy);
    void switched(const AppRuleTarget& target) { lastApplied_ = target; }

    // A decision is waiting; ask again at nextCheck() (or, when it waited because the
    // keyboard was busy or absent, once that is over).
    bool pending() const { return pending_; }
    Clock::time_point nextCheck() const { return settledAt_; }

  private:
    Clock::duration settle_;
    AppRuleSet rules_;
    FocusedApplication focus_;
    std::vector<RunningProcess> processes_;
    std::optional<AppRuleTarget> lastApplied_;
    Clock::time_point settledAt_{};
    bool pending_ = false;
    bool held_ = false;
};

}  // namespace tessera
