/*
 * Checks how rule sets choose a target profile: the first matching rule wins, and the fallback
 * applies only when no rule matches. It also checks that a rule set survives a save and load
 * through JSON, that each kind of bad file is refused with its own reason, and that an oversized
 * file is refused. Finally it reads running processes from a fake process folder, where each
 * numbered subfolder holds a comm file and a NUL-separated cmdline file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/apprules/AppRules.h"
#include "core/apprules/AppRulesFile.h"
#include "core/apprules/RunningProcesses.h"
#include "core/platform/FileIo.h"
#include "support/TempDir.h"

namespace tessera {
namespace {

// Builds a rule as an aggregate of kind, pattern, title and target, where the target holds a
// profile and no user mode. Process rules get no title.
AppRule app(std::string pattern, int profile, std::string title = {}) {
    return {AppRuleKind::Application, std::move(pattern), std::move(title), {profile, {}}};
}
AppRule process(std::string pattern, int profile) {
    return {AppRuleKind::Process, std::move(pattern), {}, {profile, {}}};
}

// First case: "*YouTube*" matches the title without regard to case, giving 1. Second: "News" fails
// that title, and "fire*" matches the class, giving 2. Third: with game.exe running, the process
// rule comes third, before the XTerm rule, so 0 wins. Fourth: "XTERM" meets "XTerm", giving 1.
// Fifth: nothing matches, so the fallback 0 applies.
TEST(AppRules, FirstMatchingRuleWinsElseFallback) {
    AppRuleSet rules;
    rules.rules = {app("firefox", 1, "*YouTube*"), app("fire*", 2), process("game.exe", 0),
                   app("XTerm", 1)};
    rules.fallback = 0;
    const std::vector<RunningProcess> none;
    // The process rule matches even though "game.exe" is the process's second name, not its first.
    const std::vector<RunningProcess> game{{{"wine64-preload", "game.exe"}}};
    struct Case {
        FocusedApplication focus;
        const std::vector<RunningProcess>* processes;
        int profile;
    } cases[] = {
        {{{"Navigator", "firefox"}, "Music - youtube - Mozilla"}, &none, 1},  // title, any case
        {{{"Navigator", "firefox"}, "News"}, &none, 2},                       // glob on the class
        {{{"xterm", "XTerm"}, ""}, &game, 0},          // a process rule before the app's rule
        {{{"xterm", "XTERM"}, ""}, &none, 1},          // ids compare without case
        {{{"org.gnome.Nautilus"}, "Home"}, &none, 0},  // no rule: the fallback
    };
    for (const Case& c : cases) {
        const auto target = chooseTarget(rules, c.focus, *c.processes);
        ASSERT_TRUE(target) << c.focus.title;
        EXPECT_EQ(target->profile, c.profile) << c.focus.ids.back() << " " << c.focus.title;
    }
    rules.fallback.reset();
    // Without a fallback, an unmatched focus yields no target at all, not profile 0.
    EXPECT_FALSE(chooseTarget(rules, {{"org.gnome.Nautilus"}, ""}, none));
}

// The round trip covers the user mode, the fallback and the paused flag as well as the rules
// themselves, compared as whole sets.
TEST(AppRulesFile, RoundTripsThroughTheFile) {
    test::TempDir dir;
    AppRuleSet rules;
    rules.rules = {app("firefox", 1, "*YouTube*"), process("game.exe", 2)};
    rules.rules[0].target.userMode = 3;
    rules.fallback = 0;
    rules.paused = true;
    const std::string path = dir.file("config/tessera/app-rules.json");
    ASSERT_TRUE(AppRulesFile::save(path, rules));
    const AppRulesLoad loaded = AppRulesFile::load(path);
    ASSERT_TRUE(loaded.rules) << loaded.error;
    EXPECT_EQ(*loaded.rules, rules);
    // No file yet: no rules, no error.
    const AppRulesLoad missing = AppRulesFile::load(dir.file("none.json"));
    // A missing file loads as an empty rule set, not as a failure.
    ASSERT_TRUE(missing.rules);
    EXPECT_TRUE(missing.rules->rules.empty());
}

// Each text must be refused, and its error must contain the reason substring. Rules are counted
// from 1, and the first text is cut short before its closing brackets.
TEST(AppRulesFile, RefusesBadFilesWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"({"rules": [{"application": "a", "profile": 1})", "not valid JSON"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"rules": [{"application": "a", "profile": 3}]})",
         "has rule 1, which needs a profile 0, 1 or 2"},
        {R"({"rules": [{"application": "a", "profile": -1}]})", "rule 1, which needs a profile"},
        {R"({"rules": [{"application": "a", "profile": "1"}]})", "rule 1, which needs a profile"},
        {R"({"rules": [{"application": "a", "profile": 0}, {"profile": 0}]})",
         "rule 2, which needs either"},
        {R"({"rules": [{"application": "a", "process": "b", "profile": 0}]})", "needs either"},
        {R"({"rules": [{"process": "b", "title": "x", "profile": 0}]})", "cannot match a title"},
        {R"({"rules": [{"application": "a", "profile": 0, "mode": 10}]})", "user mode outside"},
        {R"({"rules": [], "fallback": 5})", "fallback that is not a profile"},
        {R"({"rules": {}})", "\"rules\" that is not a list"},
        {R"({"paused": "yes"})", "\"paused\" that is not true or false"},
    };
    for (const auto& c : cases) {
        const AppRulesLoad loaded = AppRulesFile::fromJson(c.text);
        EXPECT_FALSE(loaded.rules) << c.text;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << c.text << ": " << loaded.error;
    }
}

TEST(AppRulesFile, EnormousFileIsRefusedUnread) {
    test::TempDir dir;
    const std::string path = dir.file("app-rules.json");
    {
        std::ofstream out(path);
        out << R"({"rules": [)";
        // Each entry is 35 bytes, so 40000 entries plus the last one make about 1.4 MB. The error
        // must name the path and say the file is larger than allowed.
        for (int i = 0; i < 40000; ++i) out << R"({"application": "a", "profile": 0},)";
        out << R"({"application": "a", "profile": 0}]})";
    }
    const AppRulesLoad loaded = AppRulesFile::load(path);
    EXPECT_FALSE(loaded.rules);
    EXPECT_NE(loaded.error.find(path), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find("larger than"), std::string::npos) << loaded.error;
}

TEST(RunningProcesses, NamesFromCommandAndCommandLine) {
    test::TempDir dir;
    const auto add = [&](const std::string& pid, const std::string& comm,
                         const std::string& cmdline) {
        const std::string folder = dir.folder(pid);
        std::ofstream(folder + "/comm") << comm << '\n';
        std::ofstream(folder + "/cmdline", std::ios::binary) << cmdline;
    };
    using namespace std::string_literals;
    // The expected names are the comm text, plus the base name of the first command-line argument
    // ending in ".exe", matched without case. Backslash paths are split too, and "--flag.exe.txt"
    // is not taken. xmessage has no such argument, and the empty kworker command line adds
    // nothing.
    add("10", "xmessage", "/usr/bin/xmessage\0hello\0"s);
    add("11", "wine64-preload", "C:\\Games\\Doom\\DOOMx64.EXE\0-skip\0"s);
    add("12", "proton", "/opt/proton\0run\0/home/u/game/Game.exe\0--flag.exe.txt\0"s);
    add("13", "kworker/0:1", ""s);  // kernel threads have no command line
    // A non-numeric folder must be skipped, not read as a process.
    dir.folder("self");             // not a process number
    std::vector<std::vector<std::string>> names;
    for (const RunningProcess& p : readRunningProcesses(dir.path())) names.push_back(p.names);
    // Sorted because the order of the folder listing is not fixed.
    std::sort(names.begin(), names.end());
    const std::vector<std::vector<std::string>> expected{
        {"kworker/0:1"},
        {"proton", "Game.exe"},
        {"wine64-preload", "DOOMx64.EXE"},
        {"xmessage"},
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace tessera
