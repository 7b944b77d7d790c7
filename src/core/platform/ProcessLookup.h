#pragma once
// Finding the running instance of this user in this runtime folder, from a second start,
// "/Kill" or the command-line tool.

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// The folder of the instance's lock and socket, and of the keyboard's lock: $XDG_RUNTIME_DIR
// (made, mode 0700, when it is named but missing), or the per-user folder when there is no
// runtime folder or it can be neither made nor written. Ends with '/'.
std::string instanceFolder();

// The Unix socket on which the instance with this process id takes its messages:
// instanceFolder() + "tessera-<pid>.sock".
std::string instanceSocketPath(int pid);

// Removes the instance sockets in instanceFolder() whose process no longer runs (a program
// that was killed cannot remove its own). Returns how many were removed.
int removeStaleInstanceSockets();

struct RunningInstance {
    int pid = 0;
    // Where it listens once its main window is tagged; may not exist yet while it starts.
    std::string socketPath;
};

// The process that holds the single-instance lock at `lockPath`: the pid it wrote into the
// lock file, accepted only when /proc shows that this process holds an flock on that very
// file, runs as the calling user, is an executable named `exeName` and is not the caller.
// nullopt otherwise (nobody holds the lock, a stale or foreign pid, /proc unreadable).
std::optional<RunningInstance> findRunningInstance(std::string_view exeName,
                                                   const std::string& lockPath);

}  // namespace tessera
