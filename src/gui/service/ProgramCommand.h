#pragma once
// tessera-cli's commands run inside the program, on the keyboard the program holds: the bus
// service reaches the keyboard through them, so that a bus client and the tool get the same
// checks, the same messages and the same device traffic.

#include <optional>
#include <string>
#include <vector>

namespace tessera {

class DeviceLink;

struct CommandOutcome {
    int status = 0;        // the tool's exit status: 0 done, 1 failed, 2 bad arguments
    std::string out;       // what the tool prints on stdout
    std::string err;       // ... and on stderr
    bool changed = false;  // the command changed the keyboard
    int profile = 0;       // the on-board profile it worked on (when it changed the keyboard)
};

// Runs the tool's command `words` (without the program name) on `link`, whose keyboard the
// window has read (`attached`) or not. Call it inside a transaction of the program's runner;
// with `checkOnly` the words are parsed and checked, and nothing runs. Without `keepHistory`
// a change keeps no history entry (a later step of one call: the call keeps one, before its
// first step). The link's selected profile is put back as it was.
CommandOutcome runProgramCommand(DeviceLink& link, bool attached,
                                 const std::vector<std::string>& words, bool checkOnly = false,
                                 bool keepHistory = true);

// The command word in `words` (the first word that is neither an option nor --profile's
// value), empty when there is none.
std::string commandWordOf(const std::vector<std::string>& words);

// One line the tool wrote on stderr: its message without the tool's "tessera-cli: " in
// front, or nothing for a line that is not one of its messages (usage, a report).
std::optional<std::string> toolMessageOf(const std::string& line);

// What the tool wrote on stderr, each line without the tool's "tessera-cli: " in front.
std::string toolMessages(const std::string& err);

}  // namespace tessera
