/*
 * Writes dated backups of the keyboard's profile into the user folder, and lists and prunes them.
 * saveRestoreBackup picks a free name from datedName, saves a copy and then prunes. restoreBackups
 * finds the files by prefix and extension and orders them by name, and pruneRestoreBackups relies
 * on that order to remove the oldest first.
 */
#include "core/profiles/RestoreBackups.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "core/platform/FileIo.h"
#include "core/platform/PathTable.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/ProfileFile.h"

namespace tessera {

namespace {

constexpr std::string_view kExtension = ".tpf";

std::string datedName(std::chrono::system_clock::time_point now, int attempt) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string(kRestoreBackupPrefix) + stamp;
    // The first attempt has no suffix; attempt 3 in the same second gives "...-094107-3.tpf".
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + std::string(kExtension);
}

bool isRestoreBackup(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return name.starts_with(kRestoreBackupPrefix) && name.ends_with(kExtension);
}

}  // namespace

std::string saveRestoreBackup(const PathTable& paths, const WorkingProfile& keyboard,
                              std::chrono::system_clock::time_point now) {
    EnsureUserFolder(paths);
    std::string path;
    // Every attempt uses the second of `now`, so only the suffix differs from one try to the next.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        path = paths.userFolder + datedName(now, attempt);
        if (!fileExists(path)) break;
    }
    auto copy = std::make_unique<WorkingProfile>(keyboard);
    if (!SaveWorkingProfile(*copy, path)) return {};
    // Pruning runs only after a successful save, and its result is not passed on.
    pruneRestoreBackups(paths.userFolder, kKeptRestoreBackups);
    return path;
}

std::vector<std::string> restoreBackups(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    // With the error_code overloads, a missing or unreadable folder gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && isRestoreBackup(entry.path())) {
            found.push_back(entry.path().string());
        }
    }
    // "-2" sorts after the plain name of the same second, as it was made after it.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        // The four characters cut are ".tpf". With them, "...094107.tpf" would sort after
        // "...094107-2.tpf", since '.' follows '-'.
        const auto stem = [](const std::string& s) { return s.substr(0, s.size() - 4); };
        return stem(a) < stem(b);
    });
    return found;
}

bool pruneRestoreBackups(const std::string& folder, std::size_t keep) {
    const std::vector<std::string> found = restoreBackups(folder);
    bool ok = true;
    for (std::size_t i = 0; i + keep < found.size(); ++i) {
        std::error_code error;
        // remove comes before && so that an earlier failure does not skip the remaining deletions;
        // with 12 backups and keep 10, i runs 0 and 1.
        ok = std::filesystem::remove(found[i], error) && ok;
    }
    return ok;
}

}  // namespace tessera
