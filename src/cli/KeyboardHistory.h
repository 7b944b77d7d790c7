#pragma once
// The history of the keyboard's states: before a command changes the keyboard, the state it
// replaces is kept as a snapshot (core/snapshot/SnapshotHistory.h).

#include <string_view>

namespace tessera {
class DeviceLink;
}

namespace tessera::cli {

class CliContext;

// True for the commands that write the keyboard ("lighting speed", "key", "snapshot load";
// not "lighting" alone, nor "profile", whose switch is left out of the history).
bool changesKeyboard(std::string_view commandPath);

// Keeps the keyboard's present state as the newest history entry, unless the newest entry
// already holds it. What could not be kept is said on stderr; the command goes on.
void keepStateBeforeChange(CliContext& context, DeviceLink& link);

}  // namespace tessera::cli
