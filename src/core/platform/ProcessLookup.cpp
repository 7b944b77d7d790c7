#include "core/platform/ProcessLookup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"

namespace tessera {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string executableFileName(int pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    std::string_view path(buffer, static_cast<std::size_t>(length));
    if (path.ends_with(kDeletedSuffix)) path.remove_suffix(kDeletedSuffix.size());
    const auto slash = path.rfind('/');
    return std::string(slash == path.npos ? path : path.substr(slash + 1));
}

bool runsAsCallingUser(int pid) {
    struct stat info {};
    const std::string folder = "/proc/" + std::to_string(pid);
    return ::stat(folder.c_str(), &info) == 0 && info.st_uid == ::getuid();
}

// The pid the holder wrote into the lock file; 0 when there is none.
int pidInLockFile(const std::string& lockPath) {
    std::ifstream in(lockPath);
    std::string text;
    std::getline(in, text);
    int pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return (error == std::errc{} && end == text.data() + text.size() && pid > 0) ? pid : 0;
}

// True when /proc/locks shows an flock of `pid` on the file with this inode. A waiter ("->")
// does not hold the lock. The device is not compared: its numbers differ between stat() and
// /proc/locks on some file systems, and the pid already narrows the match to one process.
bool holdsFlock(int pid, ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string ordinal, kind, mode, access, owner, where;
        fields >> ordinal >> kind;
        if (kind != "FLOCK") continue;
        fields >> mode >> access >> owner >> where;
        const auto colon = where.rfind(':');
        if (owner != std::to_string(pid) || colon == where.npos) continue;
        if (where.substr(colon + 1) == std::to_string(inode)) return true;
    }
    return false;
}

}  // namespace

std::string instanceFolder() {
    // A runtime folder that is named but missing would leave the lock file unopenable, and
    // every start would run as if it were the only one. It is made, private, as the toolkit
    // makes it as soon as it starts anyway: choosing the per-user folder while it may still
    // appear would split the instances between two folders. One that cannot be made or
    // written leaves the per-user folder, for every process alike.
    const std::string runtime = UserFolders::runtimeDir();
    if (runtime.empty()) return UserFolders::programData();
    struct stat info {};
    if (::stat(runtime.c_str(), &info) != 0 && makeFolders(runtime)) ::chmod(runtime.c_str(), 0700);
    return ::access(runtime.c_str(), W_OK | X_OK) == 0 ? runtime : UserFolders::programData();
}

std::string instanceSocketPath(int pid) {
    return instanceFolder() + "tessera-" + std::to_string(pid) + ".sock";
}

int removeStaleInstanceSockets() {
    const std::string folder = instanceFolder();
    std::error_code error;
    int removed = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        constexpr std::string_view prefix = "tessera-", suffix = ".sock";
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix)) {
            continue;
        }
        const std::string_view digits(name.data() + prefix.size(),
                                      name.size() - prefix.size() - suffix.size());
        int pid = 0;
        const auto [end, parsed] = std::from_chars(digits.begin(), digits.end(), pid);
        if (parsed != std::errc() || end != digits.end() || pid <= 0) continue;
        if (!item.is_socket(error)) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (std::filesystem::remove(item.path(), error)) ++removed;
    }
    return removed;
}

std::optional<RunningInstance> findRunningInstance(std::string_view exeName,
                                                   const std::string& lockPath) {
    const int pid = pidInLockFile(lockPath);
    if (pid == 0 || pid == ::getpid() || exeName.empty()) return std::nullopt;
    struct stat lockFile {};
    if (::stat(lockPath.c_str(), &lockFile) != 0) return std::nullopt;
    if (!runsAsCallingUser(pid) || executableFileName(pid) != exeName ||
        !holdsFlock(pid, lockFile.st_ino)) {
        return std::nullopt;
    }
    return RunningInstance{pid, instanceSocketPath(pid)};
}

}  // namespace tessera
