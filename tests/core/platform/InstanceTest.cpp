#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScratchFolder.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/ProcessLookup.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

TEST(InstanceLock, OnlyOneHolderAtATime) {
    ScratchFolder scratch;
    InstanceLock first;
    EXPECT_EQ(first.path(), scratch.path("run/PX73M41D.lock"));
    InstanceLock second;
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.tryAcquire());  // asking again changes nothing
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(second.lockFileUsable());
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

// Another process holding a lock file until it is told to end (or ends abruptly).
class LockHolder {
  public:
    explicit LockHolder(const std::string& lockPath) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(finish_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(finish_[1]);  // so that the parent's close ends the wait below
            close(ready[0]);
            alarm(60);  // never outlive a stuck parent
            InstanceLock lock(lockPath);
            const char held = lock.tryAcquire() ? '1' : '0';
            (void)!write(ready[1], &held, 1);
            char ignored;
            (void)!read(finish_[0], &ignored, 1);
            _exit(9);  // no destructor runs
        }
        close(finish_[0]);
        close(ready[1]);
        char held = 0;
        held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == '1';
        close(ready[0]);
    }
    ~LockHolder() { end(); }

    bool held() const { return held_; }
    int pid() const { return pid_; }
    void end() {
        if (pid_ <= 0) return;
        close(finish_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }

  private:
    int finish_[2] = {-1, -1};
    pid_t pid_ = 0;
    bool held_ = false;
};

// The lock goes with its holder, however the holder ends.
TEST(InstanceLock, IsFreedWhenTheHoldingProcessEnds) {
    ScratchFolder scratch;
    LockHolder holder(InstanceLock::defaultPath());
    ASSERT_TRUE(holder.held());
    InstanceLock mine;
    EXPECT_FALSE(mine.tryAcquire());
    holder.end();
    EXPECT_TRUE(mine.tryAcquire());
}

TEST(InstanceLock, UsesThePerUserFolderWithoutARuntimeFolder) {
    ScratchFolder scratch;
    // Unset, or named where no folder can be made (a lock file there could not be opened).
    const std::string blocker = scratch.write("file", "not a folder");
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), std::optional(blocker + "/run")}) {
        scratch.setEnv("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(InstanceLock::defaultPath(), scratch.path("data/TZ740LUX-MK/PX73M41D.lock"));
        EXPECT_EQ(instanceSocketPath(7), scratch.path("data/TZ740LUX-MK/tessera-7.sock"));
    }
    // Named but missing: made, private, as the toolkit would make it a moment later.
    scratch.setEnv("XDG_RUNTIME_DIR", scratch.path("gone"));
    EXPECT_EQ(InstanceLock::defaultPath(), scratch.path("gone/PX73M41D.lock"));
    struct stat made {};
    ASSERT_EQ(::stat(scratch.path("gone").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
    scratch.setEnv("XDG_RUNTIME_DIR", std::nullopt);
    InstanceLock lock;
    EXPECT_TRUE(lock.tryAcquire());
    InstanceLock unusable(scratch.path("no/such/folder/x.lock"));
    EXPECT_FALSE(unusable.tryAcquire());
    EXPECT_FALSE(unusable.lockFileUsable());
}

std::string exeNameOf(int pid) {
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : target.filename().string();
}

// The running instance is the process holding this lock file, never one that only shares
// the program's name, nor the caller itself.
TEST(ProcessLookup, FindsTheHolderOfTheLock) {
    ScratchFolder scratch;
    const std::string own = exeNameOf(getpid());
    const std::string lockPath = InstanceLock::defaultPath();
    EXPECT_FALSE(findRunningInstance(own, lockPath));  // no lock file yet

    LockHolder holder(lockPath);
    ASSERT_TRUE(holder.held());
    const auto found = findRunningInstance(own, lockPath);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, holder.pid());
    EXPECT_EQ(found->socketPath,
              scratch.path("run/tessera-" + std::to_string(holder.pid()) + ".sock"));
    EXPECT_FALSE(findRunningInstance("tessera-other", lockPath));
    EXPECT_FALSE(findRunningInstance(own.substr(0, own.size() - 1), lockPath));

    // The same pid in a file it holds no lock on: a stale entry, however alive the process.
    const std::string copied = scratch.write("run/copy.lock", ScratchFolder::read(lockPath));
    EXPECT_FALSE(findRunningInstance(own, copied));

    holder.end();
    EXPECT_FALSE(findRunningInstance(own, lockPath));  // the pid is left in the file

    InstanceLock mine(lockPath);
    ASSERT_TRUE(mine.tryAcquire());
    EXPECT_TRUE(mine.pidRecorded());
    EXPECT_EQ(ScratchFolder::read(lockPath), std::to_string(getpid()) + "\n");
    EXPECT_FALSE(findRunningInstance(own, lockPath));  // never the caller itself
}

TEST(ProcessLookup, SocketLivesInTheRuntimeFolder) {
    ScratchFolder scratch;
    EXPECT_EQ(instanceSocketPath(4242), scratch.path("run/tessera-4242.sock"));
    scratch.setEnv("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(instanceSocketPath(7), scratch.path("data/TZ740LUX-MK/tessera-7.sock"));
}

}  // namespace
}  // namespace tessera
