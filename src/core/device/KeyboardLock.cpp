/*
 * Two-level keyboard lock: a recursive mutex orders this process's threads, and only a thread's
 * outermost lock() takes an exclusive flock on the keyboard's file, released by the matching
 * outermost unlock(). The file is opened once by the constructor and closed by the destructor. A
 * failed open leaves fd_ at -1, and then only the mutex orders callers.
 */
#include "core/device/KeyboardLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/platform/FileIo.h"
#include "core/platform/ProcessLookup.h"

namespace tessera {

namespace {

int openLockFile(const std::string& path) {
    int fd;
    do {
        // Not inherited: a started program must not keep the keyboard locked.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void flockRetrying(int fd, int operation) {
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
}

}  // namespace

KeyboardLock::KeyboardLock(const std::string& path) : fd_(openLockFile(path)) {}

KeyboardLock::~KeyboardLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string KeyboardLock::pathFor(std::uint16_t vendorId, std::uint16_t productId) {
    const std::string folder = instanceFolder();
    makeFolders(folder);
    char name[48];
    std::snprintf(name, sizeof name, "tessera-keyboard-%04x-%04x.lock", vendorId, productId);
    return folder + name;
}

void KeyboardLock::lock() {
    threads_.lock();
    // depth_ is changed only while threads_ is held, so a value of 0 here means this is the
    // thread's outermost call.
    if (depth_++ == 0) {
        if (fd_ >= 0) flockRetrying(fd_, LOCK_EX);
        owner_ = std::this_thread::get_id();
    }
}

void KeyboardLock::unlock() {
    if (--depth_ == 0) {
        owner_ = std::thread::id{};
        if (fd_ >= 0) flockRetrying(fd_, LOCK_UN);
    }
    threads_.unlock();
}

}  // namespace tessera
