// How long the main window's event loop stands still while it reloads a keyboard that
// answers each report after 50 ms (a keyboard's arrival: key maps, macros, lighting, colour
// page). A timer ticks every millisecond; the longest gap between two ticks is the stall.
// Runs against a real vkbd on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "gui/app/CTesseraDlg.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

namespace {

using namespace tessera;
using namespace tessera::test;

void BM_ReloadAtArrival50msLatency(benchmark::State& state) {
    IsolatedEnvironment env;
    VkbdOptions slow;
    slow.latencyMs = 50;
    VkbdProcess vkbd(env.root(), slow);
    MainWindowHarness harness;
    if (!vkbd.running() || !harness.start(true).ok) {
        state.SkipWithError("the window did not start against vkbd");
        return;
    }
    double longestStallMs = 0;
    double reloadMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        QElapsedTimer reload;
        reload.start();
        sinceTick.start();
        probe.start(1);
        harness.window->dispatch(msg::kProfile, msg::kProfileTag, 0);
        longest = std::max(longest, sinceTick.elapsed());
        probe.stop();
        reloadMs = static_cast<double>(reload.elapsed());
        longestStallMs = std::max(longestStallMs, static_cast<double>(longest));
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["reload_ms"] = reloadMs;
}
BENCHMARK(BM_ReloadAtArrival50msLatency)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same probe on an idle event loop for two seconds: how long the machine alone holds the
// thread up, to read the figure above against.
void BM_IdleLoopBaseline(benchmark::State& state) {
    double longestStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        sinceTick.start();
        probe.start(1);
        loop.exec();
        probe.stop();
        longestStallMs = std::max(longestStallMs, static_cast<double>(longest));
    }
    state.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_IdleLoopBaseline)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
