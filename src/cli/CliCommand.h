#pragma once
// The command registry of tessera-cli.
//
// Adding a command group: create src/cli/<Group>Commands.cpp (the folder is globbed, no
// CMake edit) and register each command with a file-scope CliRegistration. Its `define`
// declares the command's arguments on its CLI11 subcommand (so that --help and the errors
// come from one description) and returns the function that runs it once they are parsed:
//
//     CommandRunner defineReportRate(CLI::App& command) {
//         auto rate = std::make_shared<int>();
//         command.add_option("N", *rate, "0..3")->required()->check(CLI::Range(0, 3));
//         return [rate](CliContext& context) {
//             DeviceLink* link = context.openKeyboard();   // prints the reason itself
//             if (!link) return kExitFailed;
//             ...
//             if (result != kDeviceOk) return context.deviceFailure("writing it", result);
//             return kExitOk;
//         };
//     }
//     const CliRegistration reportRate{{"report-rate", "set the report rate", defineReportRate}};
//
// Exit status: kExitOk (0) success, kExitFailed (1) the operation failed (a message on
// stderr), kExitUsage (2) bad usage (the message and the command's usage on stderr).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace tessera::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

class CliContext;

using CommandRunner = std::function<int(CliContext&)>;

struct CliCommand {
    std::string_view name;     // the word after the options, e.g. "info"
    std::string_view summary;  // one line for the list of commands
    // Declares the arguments on the command's subcommand; the runner reads them once parsed.
    std::function<CommandRunner(CLI::App&)> define;
};

// Registers a command at start-up; keep one per command as a file-scope constant.
struct CliRegistration {
    explicit CliRegistration(CliCommand command);
};

// The registered commands, sorted by name.
std::vector<const CliCommand*> registeredCommands();

// The window numbers its profiles 1..3 where the keyboard and this tool count 0..2: the
// words that go beside an on-board profile number, e.g. "(window: Profile 2)".
std::string windowProfileNote(int profile);
// A device result as words, e.g. "no reply from the keyboard (-2)".
std::string describeDeviceResult(int result);

}  // namespace tessera::cli
