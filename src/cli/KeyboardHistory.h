#pragma once
// The history of the keyboard's states: before a command changes the keyboard, the state it
// replaces is kept as a snapshot (core/snapshot/SnapshotHistory.h).

#include <optional>
#include <string_view>

#include "core/profiles/KeyboardImage.h"

namespace tessera {
class DeviceLink;
}

namespace tessera::cli {

class CliContext;
struct KeyboardRead;

// True for the commands that write the keyboard ("lighting speed", "key", "snapshot load";
// not "lighting" alone, nor "profile", whose switch is left out of the history).
bool changesKeyboard(std::string_view commandPath);

// Of those, the ones that read the key maps and macros anyway ("key", "macros remove",
// "restore", "snapshot load", "history revert"): they keep the history entry from their own
// read (CliContext::keepHistory), so that the keyboard is read once.
bool keepsHistoryFromItsRead(std::string_view commandPath);

// Keeps the keyboard's present state as the newest history entry, unless the newest entry
// already holds it. A keyboard that does not answer stops the command (false, the reason
// printed): nothing is written that the history could not go back from. A damaged macro
// area, or a history that cannot be saved, is said on stderr and the command goes on (its
// own checks of a damaged area apply).
bool keepStateBeforeChange(CliContext& context, DeviceLink& link);
// The same from what the command has just read (readKeyboard).
bool keepReadStateBeforeChange(CliContext& context, const KeyboardRead& read);

// The key maps and macros as a command reads them before it writes: with the lighting
// records when the context wants a history entry, which is kept from that read. Nothing
// (the reason printed) when the history stops the command.
std::optional<KeyboardImage> readKeepingHistory(CliContext& context, DeviceLink& link);

}  // namespace tessera::cli
