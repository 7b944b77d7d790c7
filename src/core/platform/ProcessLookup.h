#pragma once
// Finding the running instance from a second process.

#include <string>
#include <string_view>

namespace tessera {

// The id of the first process, after the first entry of the process list (ascending ids),
// whose executable file name equals `exeName` without regard to case; 0 when none matches
// or /proc cannot be read. The calling process is in the list. Processes whose executable
// cannot be read (other users') are passed over.
int findProcessByExeName(std::string_view exeName);

// The Unix socket on which the instance with this process id takes its messages:
// $XDG_RUNTIME_DIR/tessera-<pid>.sock (the per-user folder when there is no runtime folder).
std::string instanceSocketPath(int pid);

}  // namespace tessera
