#pragma once
// Before a restore replaces what the keyboard holds, the keyboard's current profile (its
// three key maps and its macros) is saved to a dated file in the user folder, so that a
// wrong restore can be undone by restoring that file. The ten newest are kept.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/profiles/WorkingProfile.h"

namespace tessera {

struct PathTable;

inline constexpr std::size_t kKeptRestoreBackups = 10;
// "restore-backup-20261215-094107.tpf": the names sort in the order they were made.
inline constexpr std::string_view kRestoreBackupPrefix = "restore-backup-";

// Saves what the keyboard holds (an image read whole) into a new dated file of the user
// folder (another name when one of that second exists), then removes the oldest beyond the
// ten newest. The file written; empty when it could not be written.
std::string saveRestoreBackup(const PathTable& paths, const WorkingProfile& keyboard,
                              std::chrono::system_clock::time_point now);

// The dated backups in `folder`, oldest first.
std::vector<std::string> restoreBackups(const std::string& folder);
// Removes the oldest dated backups of `folder` beyond the `keep` newest; false when one
// could not be removed.
bool pruneRestoreBackups(const std::string& folder, std::size_t keep);

}  // namespace tessera
