#pragma once
// Questions the program tests ask of vkbd's trace.

#include <vector>

#include "core/device/Commands.h"
#include "support/VkbdProcess.h"

namespace tessera::test {

// Whether the trace holds a request of `command`.
inline bool hasRequest(const std::vector<TraceLine>& lines, Command command) {
    for (const TraceLine& line : lines) {
        if (line.kind == '>' && line.command() == static_cast<int>(command)) return true;
    }
    return false;
}

// Whether a CMD_END_CONFIG request follows a CMD_READ_PARAM request: the program has read
// the lighting at a keyboard's arrival, the last of the arrival's reads.
inline bool lightingReadEnded(const std::vector<TraceLine>& lines) {
    bool param = false;
    for (const TraceLine& line : lines) {
        if (line.kind != '>') continue;
        if (line.command() == static_cast<int>(Command::ReadParam)) param = true;
        if (param && line.command() == static_cast<int>(Command::EndConfig)) return true;
    }
    return false;
}

}  // namespace tessera::test
