// A process killed (SIGKILL) at a random moment while it saves one of the program's files
// leaves the file as it was before that save or as that save wrote it, whole. A helper
// process saves the file over and over, alternating two versions; the test kills it after a
// random delay and compares the file with both versions. The temporary files killed saves
// leave do not pile up: the next save removes them. TESSERA_CRASH_TRIES sets the number of
// kills per kind (scripts/crash-saves runs 1,000).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/FileIo.h"
#include "crashsafe/SaveKinds.h"
#include "support/TempDir.h"

namespace tessera::test {
namespace {

int triesPerKind() {
    const char* text = std::getenv("TESSERA_CRASH_TRIES");
    const int tries = text ? std::atoi(text) : 0;
    return tries > 0 ? tries : 20;
}

// Starts the save loop and returns once it has saved at least once (its "ready" line).
pid_t startSaveLoop(SaveKind kind, const std::string& folder) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const std::string program = programFolder() + "/crash_save_loop";
    const std::string name(nameOf(kind));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(program.c_str(), program.c_str(), name.c_str(), folder.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char line[8] = {};
    const ssize_t got = pid > 0 ? ::read(out[0], line, sizeof line - 1) : -1;
    ::close(out[0]);
    if (got <= 0) {
        if (pid > 0) ::waitpid(pid, nullptr, 0);  // it ended before its first save
        return -1;
    }
    return pid;
}

struct KindResult {
    int tries = 0;
    int oldOrNew = 0;
    int leftovers = 0;   // temporary files a killed save leaves beside the file
    int notRemoved = 0;  // ones still there after the next process's first save
};

// Temporary files in `folder` that the save loop with this pid left.
int temporariesOf(pid_t pid, const std::string& folder) {
    const std::string marker = ".tmp" + std::to_string(pid) + "-";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(marker) != std::string::npos) ++count;
    return count;
}

class CrashSafeSaves : public ::testing::TestWithParam<SaveKind> {};

TEST_P(CrashSafeSaves, FileIsTheOldOrTheNewOneAfterAKill) {
    const SaveKind kind = GetParam();
    TempDir dir;
    const std::string before = dir.folder("before") + "/", after = dir.folder("after") + "/";
    const std::string work = dir.folder("work") + "/";
    ASSERT_TRUE(prepareSave(kind, before, programFolder()));
    ASSERT_TRUE(prepareSave(kind, after, programFolder()));
    ASSERT_TRUE(saveVersion(kind, after, 1));
    ASSERT_TRUE(prepareSave(kind, work, programFolder()));
    const auto version0 = readWholeFile(savedFile(kind, before));
    const auto version1 = readWholeFile(savedFile(kind, after));
    ASSERT_TRUE(version0 && version1);
    ASSERT_NE(*version0, *version1);

    std::mt19937 random(std::random_device{}());
    // A save takes from well under a millisecond (one INI key) to a few (a large profile
    // file and its fsync); the kill falls anywhere in the next few saves.
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    KindResult result;
    pid_t lastKilled = 0;
    for (int i = 0; i < triesPerKind(); ++i) {
        const pid_t pid = startSaveLoop(kind, work);
        ASSERT_GT(pid, 0) << "the save loop did not start or could not save";
        if (lastKilled > 0) result.notRemoved += temporariesOf(lastKilled, work);
        lastKilled = pid;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended by itself: a save failed";

        ++result.tries;
        const auto now = readWholeFile(savedFile(kind, work));
        ASSERT_TRUE(now) << "the file is gone after kill " << i;
        ASSERT_TRUE(*now == *version0 || *now == *version1)
            << "kill " << i << " left " << now->size() << " bytes, neither version ("
            << version0->size() << " / " << version1->size() << ")";
        ++result.oldOrNew;
    }
    for (const auto& entry : std::filesystem::directory_iterator(work))
        if (entry.path().filename().string().rfind('.', 0) == 0) ++result.leftovers;
    std::printf("crash-saves %s: %d kills, %d files whole (old or new), %d temporary files left\n",
                std::string(nameOf(kind)).c_str(), result.tries, result.oldOrNew, result.leftovers);
    // The next process's first save removes what the killed one left, so only the last
    // kill's can stay.
    EXPECT_EQ(result.notRemoved, 0) << "a first save kept the killed save's temporary file";
    EXPECT_LE(result.leftovers, 1) << "temporary files of killed saves pile up beside the file";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CrashSafeSaves, ::testing::ValuesIn(allSaveKinds()),
                         [](const ::testing::TestParamInfo<SaveKind>& kindInfo) {
                             std::string name(nameOf(kindInfo.param));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace tessera::test
