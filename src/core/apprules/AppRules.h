#pragma once
// The rules that pick an on-board profile for the application in front: in order, the first
// rule that matches wins; a rule matches the focused application's id (X11 WM_CLASS instance
// or class, Wayland app_id) and optionally its window title, or a running process by its
// executable name. When none matches, the fallback profile applies, or nothing changes.

#include <optional>
#include <string>
#include <vector>

namespace tessera {

inline constexpr int kAppRuleProfiles = 3;  // on-board profiles 0..2
inline constexpr int kAppRuleUserModes = 10;

enum class AppRuleKind { Application, Process };

struct AppRuleTarget {
    int profile = 0;
    std::optional<int> userMode;  // one of the profile's user lighting modes, 0..9
    bool operator==(const AppRuleTarget&) const = default;
};

struct AppRule {
    AppRuleKind kind = AppRuleKind::Application;
    std::string pattern;  // case-insensitive glob of the application id or executable name
    std::string title;    // glob of the window title (case-insensitive); empty matches all
    AppRuleTarget target;
    bool operator==(const AppRule&) const = default;
};

struct AppRuleSet {
    std::vector<AppRule> rules;
    std::optional<int> fallback;  // the profile when no rule matches; none leaves it as it is
    bool paused = false;
    bool operator==(const AppRuleSet&) const = default;

    bool hasProcessRules() const;
};

// The application in front, as the display server names it.
struct FocusedApplication {
    std::vector<std::string> ids;  // X11: instance and class; Wayland: the app_id
    std::string title;
    bool operator==(const FocusedApplication&) const = default;
};

// A running process by the names a rule may use: its command name, the file name of its
// executable and of argv[0], and any "name.exe" in its command line (Wine, Proton).
struct RunningProcess {
    std::vector<std::string> names;
};

// Case-insensitive glob match ('*', '?', '[...]') of the whole text.
bool globMatches(const std::string& pattern, const std::string& text);

// The target of the first matching rule, else the fallback's; none when nothing applies.
std::optional<AppRuleTarget> chooseTarget(const AppRuleSet& rules, const FocusedApplication& focus,
                                          const std::vector<RunningProcess>& processes);

}  // namespace tessera
