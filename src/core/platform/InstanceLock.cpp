/*
 * Holds a per-user single-instance lock. tryAcquire opens the lock file once and keeps the
 * descriptor, so a failed attempt is retried with only a new non-blocking flock, and on success it
 * writes the pid. release unlocks and closes, and the destructor calls it.
 */
#include "core/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/FileIo.h"
#include "core/platform/ProcessLookup.h"

namespace tessera {

InstanceLock::InstanceLock() : InstanceLock(defaultPath()) {}

InstanceLock::InstanceLock(std::string lockPath) : path_(std::move(lockPath)) {}

InstanceLock::~InstanceLock() {
    release();
}

std::string InstanceLock::defaultPath() {
    const std::string folder = instanceFolder();
    // The per-user folder, where there is no runtime folder, may not exist yet.
    makeFolders(folder);
    return folder + "PX73M41D.lock";
}

bool InstanceLock::recordPid() {
    const std::string text = std::to_string(::getpid()) + "\n";
    // Truncating first leaves the file holding exactly the new pid line, with no digits of a
    // longer earlier pid after it.
    if (::ftruncate(fd_, 0) != 0) return false;
    ssize_t written;
    do {
        written = ::pwrite(fd_, text.data(), text.size(), 0);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(text.size());
}

bool InstanceLock::tryAcquire() {
    if (held_) return true;
    if (fd_ < 0) {
        do {
            // O_NOFOLLOW makes open fail when the path is a symbolic link.
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (fd_ < 0 && errno == EINTR);
        usable_ = fd_ >= 0;
        openError_ = usable_ ? 0 : errno;
        if (!usable_) return false;
    }
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    held_ = result == 0;
    if (held_) pidRecorded_ = recordPid();
    return held_;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        if (held_) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    held_ = false;
    pidRecorded_ = false;
}

}  // namespace tessera
