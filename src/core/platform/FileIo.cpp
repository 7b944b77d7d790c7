#include "core/platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>

namespace tessera {

namespace {

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A link is followed, so that a settings file the user keeps elsewhere stays where it is.
std::string resolvedTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result(real);
    std::free(real);
    return result;
}

// A save's temporary file: ".<name>.tmp<pid>-<counter>-<random>" beside the target.
std::string temporaryPrefix(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return "." + name + ".tmp";
}

std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return folder + temporaryPrefix(target) + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random() % 1000000u);
}

// The pid in a temporary file's name after its prefix, or 0 when the rest is not
// "<pid>-<counter>-<random>".
pid_t pidOfTemporary(std::string_view rest) {
    long long pid = 0;
    int dashes = 0;
    bool digit = false;
    for (const char c : rest) {
        if (c == '-' && digit && dashes < 2) {
            ++dashes;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            if (dashes == 0 && (pid = pid * 10 + (c - '0')) > INT_MAX) return 0;
            digit = true;
        } else {
            return 0;
        }
    }
    return dashes == 2 && digit ? static_cast<pid_t>(pid) : 0;
}

// When this process first wrote a save, as the file system stamped it: a temporary file last
// written before then belongs to an earlier save. The stamp is taken from the file itself,
// not from a clock, because file times can be finer and later than the coarse clock shows.
// Only the first call's file counts; without its stamp, nothing counts as earlier.
const timespec& firstSaveStamp(int writtenFd) {
    static const timespec stamp = [writtenFd] {
        struct stat info {};
        return ::fstat(writtenFd, &info) == 0 ? info.st_mtim : timespec{};
    }();
    return stamp;
}

bool notAfter(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

// Removes what earlier saves of `target` left when their process died between creating the
// temporary file and renaming it (a kill, a power cut): files of this temporary-name pattern
// whose process is gone and that were last written before this process's first save. A
// save running in another process (one this process cannot see, too) keeps its file.
void removeStaleTemporaries(const std::string& target, const timespec& firstSave) {
    const std::string prefix = temporaryPrefix(target);
    const std::string folder = folderOf(target);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        const pid_t pid = pidOfTemporary(name.substr(prefix.size()));
        if (pid <= 0) continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || !notAfter(info.st_mtim, firstSave))
            continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) return false;
    const std::string target = resolvedTarget(path);
    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    if (targetExists && !S_ISREG(existing.st_mode)) return false;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        fd = openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // The replaced file keeps its permissions.
    if (ok && targetExists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    const timespec& firstSave = firstSaveStamp(fd);
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer loses anything.
    const int folderFd = openRetrying(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    removeStaleTemporaries(target, firstSave);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text) {
    return writeFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    std::size_t position = 0;
    while (position <= path.size()) {
        const auto slash = path.find('/', position);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        if (!partial.empty()) {
            if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
                struct stat info {};
                if (::stat(partial.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
            }
        }
        if (slash == std::string::npos) break;
        position = slash + 1;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeParentFolders(const std::string& filePath) {
    return makeFolders(folderOf(filePath));
}

}  // namespace tessera
