#pragma once
// The main of a benchmark that measures a running window: Qt on its offscreen platform unless
// the caller chose one, the fixture (a `Fixture` with `bool start()`) started once before the
// benchmarks and reachable through `running` while they run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

template <class Fixture>
int runWindowBenchmarks(int argc, char** argv, Fixture*& running, const char* program) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture fixture;
    if (!fixture.start()) {
        std::fprintf(stderr, "%s: the window did not start\n", program);
        return 1;
    }
    running = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running = nullptr;
    return 0;
}
