// tessera-cli rules: the application rules that switch the on-board profile by the
// application in front (the running program follows the file by itself).

#include <CLI/CLI.hpp>
#include <map>
#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "core/apprules/AppRulesFile.h"

namespace tessera::cli {

namespace {

// One set of arguments serves every subcommand, since only one runs per call; `from` holds N for
// both remove and move.
struct RulesArguments {
    bool json = false;
    std::string pattern;
    int profile = 0;
    std::optional<std::string> title;
    std::optional<int> mode;
    bool process = false;
    std::optional<int> position;
    int from = 0;
    int to = 0;
    std::string fallback;
};

// Rules are numbered from 1, the same numbers that remove, move and --at take.
void printRules(std::ostream& out, const AppRuleSet& rules) {
    out << "paused: " << (rules.paused ? "yes" : "no") << '\n';
    out << "fallback: "
        << (rules.fallback
                ? std::to_string(*rules.fallback) + " " + windowProfileNote(*rules.fallback)
                : std::string("leave as it is"))
        << '\n';
    for (std::size_t i = 0; i < rules.rules.size(); ++i) {
        const AppRule& rule = rules.rules[i];
        out << i + 1 << ": " << (rule.kind == AppRuleKind::Process ? "process " : "application ")
            << rule.pattern;
        if (!rule.title.empty()) out << " title " << rule.title;
        out << " -> profile " << rule.target.profile;
        if (rule.target.userMode) out << " mode " << *rule.target.userMode;
        out << '\n';
    }
}

// Checks a rule number 1..count given on the command line.
bool validPosition(CliContext& context, int position, std::size_t count, const char* what) {
    // Valid positions run from 1 to count, so an empty list rejects every position.
    if (position >= 1 && static_cast<std::size_t>(position) <= count) return true;
    context.usageError(std::string(what) + ": there is no rule " + std::to_string(position) + " (" +
                       std::to_string(count) + " rules)");
    return false;
}

CommandRunner defineRules(CLI::App& command) {
    // A positive count in CLI11 means exactly one subcommand, so the runner can take the first
    // parsed subcommand as the only one.
    command.require_subcommand(1);
    // The options write into shared storage, which stays alive after this function returns because
    // the returned runner holds a copy of the pointer.
    auto args = std::make_shared<RulesArguments>();
    command.add_flag("--json", args->json, "print the rules as the JSON of the rules file");

    CLI::App* list = command.add_subcommand("list", "print the rules in order");
    CLI::App* add = command.add_subcommand(
        "add", "add a rule: PATTERN is the application's id (WM_CLASS, app_id) as a glob");
    add->add_option("PATTERN", args->pattern, "application id (or executable name) glob")
        ->required();
    add->add_option("PROFILE", args->profile, "on-board profile 0, 1 or 2")
        ->required()
        ->check(CLI::Range(0, kAppRuleProfiles - 1));
    add->add_option("--title", args->title, "only windows whose title matches this glob");
    add->add_option("--mode", args->mode, "also load this user lighting mode (0..9)")
        ->check(CLI::Range(0, kAppRuleUserModes - 1));
    add->add_flag("--process", args->process,
                  "match a running process by executable name (also name.exe under Wine)");
    add->add_option("--at", args->position, "insert as rule N (default: last)");
    CLI::App* remove = command.add_subcommand("remove", "remove rule N");
    remove->add_option("N", args->from, "the rule's number in 'rules list'")->required();
    CLI::App* move = command.add_subcommand("move", "move rule N to position TO");
    move->add_option("N", args->from, "the rule's number")->required();
    move->add_option("TO", args->to, "its new number")->required();
    CLI::App* fallback = command.add_subcommand(
        "fallback", "the profile when no rule matches, or 'none' to leave it as it is");
    fallback->add_option("PROFILE", args->fallback, "0, 1, 2 or none")
        ->required()
        ->check(CLI::IsMember({"0", "1", "2", "none"}));
    CLI::App* pause = command.add_subcommand("pause", "stop switching by application");
    CLI::App* resume = command.add_subcommand("resume", "switch by application again");

    // `command` is captured by reference, so the CLI::App must outlive the runner.
    return [=, &command](CliContext& context) {
        const std::string path = AppRulesFile::defaultPath();
        AppRulesLoad loaded = AppRulesFile::load(path);
        // A file that cannot be loaded stops every subcommand, list included, before anything is
        // written.
        if (!loaded.rules) return context.failure(loaded.error + "; nothing was changed");
        AppRuleSet rules = std::move(*loaded.rules);
        const CLI::App* chosen = command.get_subcommands().front();
        auto& r = rules.rules;
        if (chosen == add) {
            if (args->process && args->title) {
                return context.usageError("a process rule cannot match a window title");
            }
            AppRule rule{args->process ? AppRuleKind::Process : AppRuleKind::Application,
                         args->pattern,
                         args->title.value_or(""),
                         {args->profile, args->mode}};
            // With no --at, the rule goes one past the end; with 3 rules, `at` is 4 and the rule
            // is appended.
            int at = args->position.value_or(static_cast<int>(r.size()) + 1);
            // One past the end is accepted here on its own terms, because validPosition only
            // allows 1..count.
            if (at != static_cast<int>(r.size()) + 1 &&
                !validPosition(context, at, r.size(), "--at")) {
                return kExitUsage;
            }
            r.insert(r.begin() + (at - 1), std::move(rule));
        } else if (chosen == remove) {
            if (!validPosition(context, args->from, r.size(), "N")) return kExitUsage;
            r.erase(r.begin() + (args->from - 1));
        } else if (chosen == move) {
            if (!validPosition(context, args->from, r.size(), "N") ||
                !validPosition(context, args->to, r.size(), "TO")) {
                return kExitUsage;
            }
            // The rule is removed before it is reinserted, so TO is its number in the final list:
            // with 3 rules, `move 1 3` makes the first rule the last.
            AppRule rule = std::move(r[args->from - 1]);
            r.erase(r.begin() + (args->from - 1));
            r.insert(r.begin() + (args->to - 1), std::move(rule));
        } else if (chosen == fallback) {
            // std::stoi cannot fail here, because IsMember already limited the value to 0, 1, 2 or
            // none.
            rules.fallback = args->fallback == "none"
                                 ? std::nullopt
                                 : std::optional<int>(std::stoi(args->fallback));
        } else if (chosen == pause || chosen == resume) {
            rules.paused = chosen == pause;
        }
        // Every subcommand except list writes the file, pause and resume included.
        if (chosen != list && !AppRulesFile::save(path, rules)) {
            return context.failure("cannot write the application rules file " + path);
        }
        // The rules are printed after they are saved, so the output shows the result of the
        // change.
        if (args->json) {
            context.out << AppRulesFile::toJson(rules);
        } else {
            printRules(context.out, rules);
        }
        return kExitOk;
    };
}

// A static registration object adds the command when the program starts.
const CliRegistration rulesCommand{
    {"rules", "the rules that switch the profile by the application in front", defineRules}};

}  // namespace

}  // namespace tessera::cli
