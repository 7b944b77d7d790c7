// Apply in the real main window (offscreen) against a real vkbd that answers each report
// after 1 ms: one key's assignment changed and applied, until the write is answered.
//   apply/history     as shipped: the state Apply replaces is kept in the history first
//                     (every Apply here replaces a state the newest entry does not hold);
//   apply/noHistory   the same with the window's history hook taken out.
// Run from the build folder: build/bin/bench_gui_history_apply
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyCodes.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/WorkingProfile.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "lib/WindowBenchmarkMain.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

constexpr int kSlotA = 0x01E;

struct Window {
    IsolatedEnvironment env;
    VkbdProcess vkbd{env.root(), VkbdOptions{.latencyMs = 1}};
    MainWindowHarness harness;

    bool start() { return vkbd.running() && harness.start(true).ok; }

    // Key A plays `code`, applied.
    bool applyKeyA(KeyCode code) {
        AppServices& app = *harness.app;
        {
            const auto working = app.working.lock();
            KeyEntry& entry = working->entries[static_cast<std::size_t>(
                app.keyboard.activeProfileIndex * kKeyEntriesPerBlock + kSlotA)];
            entry.kind = KIND_KEY;
            entry.value = code;
        }
        KeyAssignments& assignments = harness.window->context().assignments;
        assignments.setPendingChanges(true);
        harness.window->onCommand(control::kApply);
        return !assignments.pendingChanges();
    }
};
Window* window = nullptr;

void apply(benchmark::State& state) {
    KeyCode code = 0x030;
    for (auto _ : state) {
        code = code == 0x030 ? 0x031 : 0x030;
        if (!window->applyKeyA(code)) state.SkipWithError("Apply failed");
    }
}
BENCHMARK(apply)->Name("apply/history")->Unit(benchmark::kMillisecond)->UseRealTime();

void applyWithoutHistory(benchmark::State& state) {
    window->harness.window->context().link.setBeforeWrite({});
    apply(state);
}
BENCHMARK(applyWithoutHistory)
    ->Name("apply/noHistory")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv, window, "bench_gui_history_apply");
}
