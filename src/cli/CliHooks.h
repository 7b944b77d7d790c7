#pragma once
// Where a command of tessera-cli runs. By default it opens the keyboard in this process;
// the hooks let the tool hand a parsed command to the running program instead, and let the
// program run a command on the keyboard it already holds.

#include <functional>
#include <optional>

namespace CLI {
class App;
}

namespace tessera::cli {

class CliContext;

struct CliHooks {
    // Called once the words are parsed, unless --direct was given: the exit status of the
    // command run elsewhere, or empty to run it here. `command` is the chosen command.
    std::function<std::optional<int>(int argc, const char* const* argv, const CLI::App& command)>
        forward;
    // Called with the context before the command runs; false skips the run (the words were
    // only checked) and runCli returns kExitOk.
    std::function<bool(CliContext&)> prepare;
};

}  // namespace tessera::cli
