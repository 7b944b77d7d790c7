/*
 * Picks the profile target for the current situation. chooseTarget walks the rules in their stored
 * order and returns the target of the first rule that ruleMatches accepts; if none matches, it
 * returns the fallback profile with no user mode. Process rules look only at the running
 * processes, and application rules only at the focused application's ids and title. Both kinds
 * compare through globMatches, which uses fnmatch with case folding, so "Firefox*" matches
 * "firefox-esr".
 */
#include "core/apprules/AppRules.h"

#include <fnmatch.h>

#include <algorithm>

namespace tessera {

bool AppRuleSet::hasProcessRules() const {
    return std::any_of(rules.begin(), rules.end(),
                       [](const AppRule& rule) { return rule.kind == AppRuleKind::Process; });
}

// fnmatch returns 0 only when the whole text matches. Any other result, including one for a
// malformed pattern, counts as no match.
bool globMatches(const std::string& pattern, const std::string& text) {
    return ::fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

namespace {

bool anyMatches(const std::string& pattern, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return globMatches(pattern, name); });
}

// A process rule matches when any name of any process matches. The focused window plays no part,
// so the rule applies whatever is in front.
bool ruleMatches(const AppRule& rule, const FocusedApplication& focus,
                 const std::vector<RunningProcess>& processes) {
    if (rule.kind == AppRuleKind::Process) {
        return std::any_of(processes.begin(), processes.end(), [&](const RunningProcess& p) {
            return anyMatches(rule.pattern, p.names);
        });
    }
    // Both the id and the title must match, for example pattern "firefox" with title "*YouTube*".
    // An empty title accepts every window.
    if (!anyMatches(rule.pattern, focus.ids)) return false;
    return rule.title.empty() || globMatches(rule.title, focus.title);
}

}  // namespace

std::optional<AppRuleTarget> chooseTarget(const AppRuleSet& rules, const FocusedApplication& focus,
                                          const std::vector<RunningProcess>& processes) {
    for (const AppRule& rule : rules.rules) {
        if (ruleMatches(rule, focus, processes)) return rule.target;
    }
    // The fallback never carries a user mode: no matching rule and a fallback of 1 gives {1,
    // none}.
    if (rules.fallback) return AppRuleTarget{*rules.fallback, std::nullopt};
    return std::nullopt;
}

}  // namespace tessera
