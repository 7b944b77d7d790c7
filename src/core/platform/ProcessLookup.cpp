#include "core/platform/ProcessLookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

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
    std::string folder = UserFolders::runtimeDir();
    return folder.empty() ? UserFolders::programData() : folder;
}

std::string instanceSocketPath(int pid) {
    return instanceFolder() + "tessera-" + std::to_string(pid) + ".sock";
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
