// The keyboard's lock, taken and released as every transaction takes it: the cost it adds to
// each report, beside the recursive mutex alone (what ordered this process's threads before).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "core/device/KeyboardLock.h"

namespace {

using tessera::KeyboardLock;

void BM_RecursiveMutexOnly(benchmark::State& state) {
    std::recursive_mutex mutex;
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        benchmark::DoNotOptimize(lock);
    }
}
BENCHMARK(BM_RecursiveMutexOnly);

void BM_KeyboardLockPerTransaction(benchmark::State& state) {
    char folder[] = "/tmp/tessera-lock-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/keyboard.lock";
    {
        KeyboardLock keyboard(path);
        if (!keyboard.sharedWithOtherProcesses()) state.SkipWithError("lock file not opened");
        for (auto _ : state) {
            std::unique_lock lock(keyboard);
            benchmark::DoNotOptimize(lock);
        }
    }
    unlink(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_KeyboardLockPerTransaction);

// A command inside a framed sequence takes the lock again: only the outermost takes the file.
void BM_KeyboardLockNested(benchmark::State& state) {
    char folder[] = "/tmp/tessera-lock-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/keyboard.lock";
    {
        KeyboardLock keyboard(path);
        std::unique_lock outer(keyboard);
        for (auto _ : state) {
            std::unique_lock lock(keyboard);
            benchmark::DoNotOptimize(lock);
        }
    }
    unlink(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_KeyboardLockNested);

}  // namespace

BENCHMARK_MAIN();
