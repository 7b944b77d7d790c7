// User lighting modes: every key is one INI read of the profile's file, so loading a mode
// reads the file once per key. These measure a load and a single paint on the shipped file.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/keys/KeyTables.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"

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

}  // namespace

BENCHMARK_MAIN();
