// Saving and loading the largest profile: 100 macros of 2000 actions with full names and
// texts in every key slot of the three on-board profiles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/profiles/ProfileFile.h"

namespace {

// Builds the worst case: kMaxMacros copies of one macro with a full-length name and
// kMaxMacroActions identical actions, then all 1536 slots (3 profiles of 512) carrying a
// 100-character text.
std::unique_ptr<tessera::WorkingProfile> maximalProfile() {
    auto profile = std::make_unique<tessera::WorkingProfile>();
    tessera::MacroRecord macro;
    macro.name.assign(tessera::kMaxMacroNameChars, u'M');
    macro.actions.assign(tessera::kMaxMacroActions, tessera::MacroAction{40000, 0x15C, 1});
    // Copies are numbered from 1 up to kMaxMacros.
    for (std::uint16_t n = 1; n <= tessera::kMaxMacros; ++n) {
        macro.number = n;
        profile->macros.push_back(macro);
    }
    for (std::size_t i = 0; i < 3 * 512; ++i) {
        // Even slots become text entries and odd slots program entries, so both kinds are saved.
        profile->entries[i].kind = i % 2 ? tessera::KIND_PROGRAM : tessera::KIND_TEXT;
        profile->setSlotText(i, std::u16string(100, u'x'));
    }
    return profile;
}

void BM_SaveLoadMaximalProfile(benchmark::State& state) {
    auto profile = maximalProfile();
    char folder[] = "/tmp/tessera-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/max.tpf";
    // One target object is reused, so every load after the first reads into an already filled
    // profile.
    auto loaded = std::make_unique<tessera::WorkingProfile>();
    for (auto _ : state) {
        // The load runs only after a successful save, and either failure ends the run.
        if (!tessera::SaveWorkingProfile(*profile, path) ||
            !tessera::LoadWorkingProfile(*loaded, path)) {
            state.SkipWithError("save or load failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveLoadMaximalProfile)->Unit(benchmark::kMillisecond);

void BM_CheckMaximalProfile(benchmark::State& state) {
    auto profile = maximalProfile();
    // Encoded once outside the loop, so only checkProfileBytes is timed.
    const auto bytes = tessera::encodeProfileFile(*profile);
    for (auto _ : state) benchmark::DoNotOptimize(tessera::checkProfileBytes(bytes));
}
BENCHMARK(BM_CheckMaximalProfile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
