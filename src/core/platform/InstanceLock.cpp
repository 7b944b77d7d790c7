#include "core/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"

namespace tessera {

InstanceLock::InstanceLock() : InstanceLock(defaultPath()) {}

InstanceLock::InstanceLock(std::string lockPath) : path_(std::move(lockPath)) {}

InstanceLock::~InstanceLock() {
    release();
}

std::string InstanceLock::defaultPath() {
    std::string folder = UserFolders::runtimeDir();
    if (folder.empty()) {
        folder = UserFolders::programData();
        makeFolders(folder);
    }
    return folder + "PX73M41D.lock";
}

bool InstanceLock::tryAcquire() {
    if (held_) return true;
    if (fd_ < 0) {
        do {
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (fd_ < 0 && errno == EINTR);
        usable_ = fd_ >= 0;
        if (!usable_) return false;
    }
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    held_ = result == 0;
    return held_;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        if (held_) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    held_ = false;
}

}  // namespace tessera
