#pragma once
// The command registry of tessera-cli.
//
// Adding a command group: create src/cli/<Group>Commands.cpp (the folder is globbed, no
// CMake edit) and register each command with a file-scope CliRegistration:
//
//     namespace tessera::cli {
//     namespace {
//     int runLighting(CliContext& context) {
//         if (context.args.empty()) return context.usageError("lighting needs a setting");
//         DeviceLink* link = context.openKeyboard();   // prints the reason itself
//         if (!link) return kExitFailed;
//         ...
//         if (result != kDeviceOk) return context.deviceFailure("writing the effect", result);
//         return kExitOk;
//     }
//     const CliRegistration lighting{{"lighting", "effect N | brightness N | ...",
//                                     "change the lighting of the selected profile",
//                                     runLighting}};
//     }  // namespace
//     }  // namespace tessera::cli
//
// Exit status: kExitOk (0) success, kExitFailed (1) the operation failed (a message on
// stderr), kExitUsage (2) bad usage (the message and the command's usage on stderr).

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {
class DeviceLink;
}

namespace tessera::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

class CliContext;

struct CliCommand {
    std::string_view name;     // the word after the options, e.g. "info"
    std::string_view usage;    // the arguments, e.g. "[N]"
    std::string_view summary;  // one line for the usage text
    std::function<int(CliContext&)> run;
};

// Registers a command at start-up; keep one per command as a file-scope constant.
struct CliRegistration {
    explicit CliRegistration(CliCommand command);
};

// The registered commands, sorted by name.
std::vector<const CliCommand*> registeredCommands();
const CliCommand* findCommand(std::string_view name);

// Parses an on-board profile number (0..2); empty for anything else.
std::optional<int> parseProfileNumber(std::string_view text);
// A device result as words, e.g. "no reply from the keyboard (-2)".
std::string describeDeviceResult(int result);

}  // namespace tessera::cli
