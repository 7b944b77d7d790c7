#include <gtest/gtest.h>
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

// The lock goes with its holder, however the holder ends.
TEST(InstanceLock, IsFreedWhenTheHoldingProcessEnds) {
    ScratchFolder scratch;
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(finish[1]);  // so that the parent's close ends the wait below
        close(ready[0]);
        alarm(60);  // never outlive a stuck parent
        InstanceLock lock;
        const char held = lock.tryAcquire() ? '1' : '0';
        (void)!write(ready[1], &held, 1);
        char ignored;
        (void)!read(finish[0], &ignored, 1);
        _exit(9);  // no destructor runs
    }
    close(finish[0]);
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, '1');
    InstanceLock mine;
    EXPECT_FALSE(mine.tryAcquire());
    close(finish[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(mine.tryAcquire());
    close(ready[0]);
}

TEST(InstanceLock, UsesThePerUserFolderWithoutARuntimeFolder) {
    ScratchFolder scratch;
    scratch.setEnv("XDG_RUNTIME_DIR", std::nullopt);
    InstanceLock lock;
    EXPECT_EQ(lock.path(), scratch.path("data/TZ740LUX-MK/PX73M41D.lock"));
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

TEST(ProcessLookup, FindsAProcessByExecutableNameInAnyCase) {
    const std::string own = exeNameOf(getpid());
    ASSERT_FALSE(own.empty());
    std::string shouted = own;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Another copy of this test binary may run beside us; either is a right answer.
    const int found = findProcessByExeName(shouted);
    ASSERT_NE(found, 0);
    EXPECT_LE(found, getpid());
    EXPECT_EQ(exeNameOf(found), own);
    EXPECT_EQ(findProcessByExeName("no-such-program-" + std::to_string(getpid())), 0);
    EXPECT_EQ(findProcessByExeName(""), 0);
    EXPECT_EQ(findProcessByExeName(own.substr(0, own.size() - 1)), 0);  // whole names only
}

TEST(ProcessLookup, SocketLivesInTheRuntimeFolder) {
    ScratchFolder scratch;
    EXPECT_EQ(instanceSocketPath(4242), scratch.path("run/tessera-4242.sock"));
    scratch.setEnv("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(instanceSocketPath(7), scratch.path("data/TZ740LUX-MK/tessera-7.sock"));
}

}  // namespace
}  // namespace tessera
