// tessera-cli [--profile P] COMMAND [ARGS]: the keyboard's settings without a window.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "TesseraVersion.h"
#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "core/platform/PathTable.h"

namespace {

using namespace tessera::cli;

void printUsage(std::ostream& stream) {
    stream << "usage: tessera-cli [--profile P] COMMAND [ARGS]\n"
           << "  --profile P   on-board profile 0, 1 or 2 (default: the active one)\n"
           << "commands:\n";
    for (const CliCommand* command : registeredCommands()) {
        std::string line = "  " + std::string(command->name);
        if (!command->usage.empty()) line += " " + std::string(command->usage);
        if (line.size() < 30) line.resize(30, ' ');
        stream << line << ' ' << command->summary << '\n';
    }
}

int badUsage(const std::string& message) {
    std::cerr << "tessera-cli: " << message << '\n';
    printUsage(std::cerr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    std::optional<int> profile;
    std::size_t next = 0;
    while (next < words.size() && words[next].rfind("--", 0) == 0) {
        const std::string& option = words[next];
        if (option == "--version") {
            std::cout << "tessera-cli " << tessera::kTesseraVersion << '\n';
            return kExitOk;
        }
        if (option == "--help") {
            printUsage(std::cout);
            return kExitOk;
        }
        std::string value;
        if (option == "--profile") {
            if (next + 1 >= words.size()) return badUsage("--profile needs a profile number");
            value = words[next + 1];
            next += 2;
        } else if (option.rfind("--profile=", 0) == 0) {
            value = option.substr(10);
            next += 1;
        } else {
            return badUsage("unknown option " + option);
        }
        profile = parseProfileNumber(value);
        if (!profile) return badUsage("the profile must be 0, 1 or 2, not \"" + value + "\"");
    }
    if (next >= words.size()) return badUsage("no command given");

    const CliCommand* command = findCommand(words[next]);
    if (!command) return badUsage("unknown command \"" + words[next] + "\"");

    CliContext context(
        *command,
        std::vector<std::string>(words.begin() + static_cast<long>(next) + 1, words.end()), profile,
        tessera::PathTable::forThisProcess(), std::cout, std::cerr);
    return command->run(context);
}
