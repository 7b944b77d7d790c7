/*
 * Keeps the state that the switch decision needs. Every event updates that state and sets
 * pending_; decide() consumes the flag once the settle time has passed and the keyboard is free,
 * then asks chooseTarget for a target. held_ blocks rule switches after a manual switch until the
 * focused ids change. lastApplied_, set through switched(), keeps a user mode from being sent
 * again.
 */
#include "core/apprules/AppSwitchPolicy.h"

#include <utility>

namespace tessera {

void AppSwitchPolicy::setRules(AppRuleSet rules) {
    rules_ = std::move(rules);
    pending_ = true;
}

void AppSwitchPolicy::focusChanged(const FocusedApplication& focus, Clock::time_point now) {
    if (focus == focus_) return;
    // A new title in the same application keeps the hold; only different ids release it.
    if (focus.ids != focus_.ids) held_ = false;
    focus_ = focus;
    // Each change restarts the settle time: focus at 1000 ms with a 500 ms settle allows nothing
    // before 1500 ms.
    settledAt_ = now + settle_;
    pending_ = true;
}

void AppSwitchPolicy::processesChanged(std::vector<RunningProcess> processes) {
    processes_ = std::move(processes);
    pending_ = true;
}

void AppSwitchPolicy::manualSwitch() {
    held_ = true;
    pending_ = false;
    // With lastApplied_ forgotten, a later rule that names a mode sends it again even on the same
    // profile.
    lastApplied_.reset();
}

void AppSwitchPolicy::keyboardArrived() {
    lastApplied_.reset();
    pending_ = true;
}

std::optional<AppRuleTarget> AppSwitchPolicy::decide(Clock::time_point now, int activeProfile,
                                                     bool busy) {
    // These early returns leave pending_ set, so the same decision is taken when asked again.
    if (!pending_ || now < settledAt_ || busy || activeProfile < 0) return std::nullopt;
    pending_ = false;
    // pending_ is already cleared here, so a held or paused decision is dropped, not retried.
    if (held_ || rules_.paused) return std::nullopt;
    const std::optional<AppRuleTarget> target = chooseTarget(rules_, focus_, processes_);
    if (!target) return std::nullopt;
    // A mode is sent again only when the rule that names it newly applies.
    if (target->profile == activeProfile && (!target->userMode || target == lastApplied_)) {
        return std::nullopt;
    }
    return target;
}

}  // namespace tessera
