/*
 * Parses tessera-cli's words with CLI11 and runs the chosen command. runCli adds one subcommand
 * per registered command and asks each command's define for its runner before parsing, so the
 * options are bound when parse fills them. After a successful parse it either forwards the command
 * to the running program or builds a CliContext, attaches a history hook for commands that change
 * the keyboard, lets the prepare hook veto the run and calls the runner. Parse errors print the
 * deepest command's usage and give kExitUsage.
 */
#include "cli/CliMain.h"

#include <CLI/CLI.hpp>
#include <map>
#include <ostream>

#include "TesseraVersion.h"
#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/CliNumber.h"
#include "cli/KeyboardHistory.h"
#include "core/platform/PathTable.h"

namespace tessera::cli {

namespace {

constexpr const char* kDescription =
    "The TZ740LUX-MK keyboard's settings without a window.\n"
    "On-board profiles are counted 0, 1, 2 here and on the keyboard; the window calls them "
    "Profile 1, 2, 3.";

// The subcommand the words went deepest into, and its path ("lighting effect").
const CLI::App* deepestCommand(const CLI::App& app, std::string& path) {
    // Walks down one level at a time, taking the first parsed, named subcommand and skipping
    // unnamed ones, until a level has none parsed.
    const CLI::App* current = &app;
    for (;;) {
        const std::vector<const CLI::App*> chosen = current->get_subcommands(
            [](const CLI::App* sub) { return sub->parsed() && !sub->get_name().empty(); });
        if (chosen.empty()) return current;
        current = chosen.front();
        // For example, "lighting" and then "effect" build the path "lighting effect".
        path += (path.empty() ? "" : " ") + current->get_name();
    }
}

// Prints the error and the usage of the deepest command the words reached, named in full as
// "tessera-cli <path>", then returns kExitUsage.
int usageFailure(const CLI::App& app, const CLI::ParseError& error, std::ostream& err) {
    std::string path;
    const CLI::App* command = deepestCommand(app, path);
    const std::string name = "tessera-cli" + (path.empty() ? "" : " " + path);
    err << "tessera-cli: " << error.what() << '\n'
        << CLI::Formatter().make_usage(command, name) << "Run '" << name
        << " --help' for more information.\n";
    return kExitUsage;
}

}  // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           const CliHooks& hooks) {
    CLI::App app(kDescription, "tessera-cli");
    app.set_version_flag("--version", std::string("tessera-cli ") + kTesseraVersion);
    app.set_help_flag("-h,--help", "print this help and exit");
    // Exactly one command is required; fallthrough lets options of the top level, such as
    // --profile, also appear after the command's name.
    app.require_subcommand(1);
    app.fallthrough();

    std::optional<int> profile;
    app.add_option("--profile", profile,
                   "on-board profile 0, 1 or 2 (the window's Profile 1, 2 or 3) that the command "
                   "works on; default: the keyboard's active profile")
        ->type_name("P")
        ->transform(cliNumber(0, 2));
    bool direct = false;
    app.add_flag("--direct", direct,
                 "open the keyboard here even while the program runs (by default the running "
                 "program does the work on the keyboard it holds)");

    // Runners are keyed by the top-level subcommand that each command's define was given, so they
    // can be found again after parsing.
    std::map<const CLI::App*, CommandRunner> runners;
    for (const CliCommand* command : registeredCommands()) {
        CLI::App* sub =
            app.add_subcommand(std::string(command->name), std::string(command->summary));
        sub->set_help_flag("-h,--help", "print this command's help and exit");
        runners.emplace(sub, command->define(*sub));
    }

    try {
        // In CLI11, CallForHelp and CallForVersion derive from ParseError, so they must be caught
        // before it or they would be reported as usage errors.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        return usageFailure(app, error, err);
    }

    std::string path;
    // Called here only to build the path, which names the command for the history decision and the
    // context's messages.
    deepestCommand(app, path);
    // The top-level command, which is the key in runners; require_subcommand(1) ensures that a
    // successful parse leaves one.
    const CLI::App* command = app.get_subcommands().front();
    // With --direct, or with no forward hook, the command runs in this process; an empty result
    // from forward also runs it here.
    if (!direct && hooks.forward) {
        if (const std::optional<int> status = hooks.forward(argc, argv, *command)) return *status;
    }
    CliContext context(path, profile, PathTable::forThisProcess(), out, err);
    // Only commands that change the keyboard get a history hook: those that read the key maps and
    // macros anyway keep it from their own read, and the rest keep it once the keyboard is opened.
    if (changesKeyboard(path)) {
        if (keepsHistoryFromItsRead(path)) {
            context.historyFromRead = keepReadStateBeforeChange;
        } else {
            context.afterOpen = keepStateBeforeChange;
        }
    }
    // A prepare hook that returns false means the words were only checked, so the run ends as a
    // success without the command.
    if (hooks.prepare && !hooks.prepare(context)) return kExitOk;
    return runners.at(command)(context);
}

}  // namespace tessera::cli
