/*
 * Runs tessera-cli's own entry point inside the program by building an argv from the words and
 * passing hooks that lend the program's link to the tool, so it does not open a device itself. The
 * tool's stdout and stderr are captured as strings. The helpers below find the command word and
 * strip the tool's prefix from its stderr lines.
 */
#include "gui/service/ProgramCommand.h"

#include <sstream>
#include <string_view>

#include "cli/CliContext.h"
#include "cli/CliMain.h"
#include "core/device/DeviceLink.h"
#include "core/device/InfoBlock.h"

namespace tessera {

CommandOutcome runProgramCommand(DeviceLink& link, bool attached,
                                 const std::vector<std::string>& words, bool checkOnly,
                                 bool keepHistory) {
    // The pointers borrow from `words`, so `words` must outlive the runCli call.
    std::vector<const char*> argv{"tessera-cli"};
    for (const std::string& word : words) argv.push_back(word.c_str());

    CommandOutcome outcome;
    KeyboardState& keyboard = link.keyboard();
    const int selectedBefore = keyboard.selectedProfile.load();
    cli::CliHooks hooks;
    hooks.prepare = [&](cli::CliContext& context) {
        if (checkOnly) return false;
        if (!keepHistory) {
            context.afterOpen = nullptr;
            context.historyFromRead = nullptr;
        }
        // What the program read at the keyboard's connection, with the active profile as
        // the program last saw it (the keyboard's own profile keys change it).
        InfoBlock info{keyboard.connectionInfo()};
        const int active = keyboard.activeProfileIndex.load();
        // A negative index leaves the profile that was read at connection time in place.
        if (active >= 0) info.setActiveProfile(static_cast<std::uint8_t>(active));
        // The callback captures `outcome` by reference, which is safe because `outcome` lives
        // until this function returns.
        context.lendKeyboard(link, info, attached, [&outcome] { outcome.changed = true; });
        return true;
    };
    std::ostringstream out;
    std::ostringstream err;
    outcome.status = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err, hooks);
    // The command's selected profile is recorded, then the link's selection is put back.
    outcome.profile = keyboard.selectedProfile.load();
    keyboard.selectedProfile = selectedBefore;
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::string commandWordOf(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The option's value is skipped too: {"--profile","2","paint"} gives "paint".
        if (word == "--profile") {
            ++i;
            continue;
        }
        if (!word.empty() && word[0] == '-') continue;
        return word;
    }
    return {};
}

std::optional<std::string> toolMessageOf(const std::string& line) {
    constexpr std::string_view kPrefix = "tessera-cli: ";
    if (!line.starts_with(kPrefix)) return std::nullopt;
    return line.substr(kPrefix.size());
}

std::string toolMessages(const std::string& err) {
    std::string messages;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (!messages.empty()) messages += '\n';
        // A line without the prefix is kept whole, and empty lines are dropped.
        messages += toolMessageOf(line).value_or(line);
    }
    return messages;
}

}  // namespace tessera
