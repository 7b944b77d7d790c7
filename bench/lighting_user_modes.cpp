// User lighting modes on the shipped file: loading a mode, a single paint, one key read alone,
// and reading every mode of the three profiles as a snapshot does.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/keys/KeyTables.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"
#include "core/snapshot/SnapshotCapture.h"

namespace {

struct BenchFolder {
    BenchFolder() {
        root = std::filesystem::temp_directory_path() / "tessera-bench-user-modes";
        std::filesystem::remove_all(root);
        paths = tessera::PathTable::forExecutable(
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tessera").string());
        paths.userFolder = (root / "user/").string();
        paths.userColourPrefix = paths.userFolder + "UserDengColor_";
        tessera::seedUserModeFiles(paths);
    }
    ~BenchFolder() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
    tessera::PathTable paths;
};

void BM_LoadUserMode(benchmark::State& state) {
    BenchFolder folder;
    tessera::KeyColourModel model(folder.paths);
    for (auto _ : state) benchmark::DoNotOptimize(model.loadUserMode(0));
}
BENCHMARK(BM_LoadUserMode)->Unit(benchmark::kMillisecond);

void BM_PaintKey(benchmark::State& state) {
    BenchFolder folder;
    tessera::KeyColourModel model(folder.paths);
    model.loadUserMode(0);
    for (auto _ : state) benchmark::DoNotOptimize(model.paintKey(0, tessera::kFnControlId, true));
}
BENCHMARK(BM_PaintKey)->Unit(benchmark::kMicrosecond);

// One key read alone, as the single readers do: the whole file is read for it.
void BM_ReadOneKey(benchmark::State& state) {
    BenchFolder folder;
    const tessera::UserModeFile file = tessera::UserModeFile::ofProfile(folder.paths, 0);
    for (auto _ : state) benchmark::DoNotOptimize(file.keyColour(9, 1));
}
BENCHMARK(BM_ReadOneKey)->Unit(benchmark::kMicrosecond);

// What a snapshot reads of the three profiles' files: every mode's name, settings and keys.
void BM_ReadUserModes(benchmark::State& state) {
    BenchFolder folder;
    for (auto _ : state) {
        tessera::KeyboardSnapshot snapshot;
        tessera::readUserModes(folder.paths, snapshot);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_ReadUserModes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
