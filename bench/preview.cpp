// One preview tick of each effect over the key buttons: the main window runs one every 50 ms.
#include <benchmark/benchmark.h>

#include "core/lighting/preview/EffectPreview.h"

namespace {

void previewTick(benchmark::State& state) {
    tessera::EffectPreview preview;
    tessera::PreviewInput input;
    input.effect = static_cast<int>(state.range(0));
    input.multiColour = state.range(1) != 0;
    input.direction = 0xFF;
    input.colour = tessera::makeColour(40, 200, 255);
    for (auto _ : state) {
        benchmark::DoNotOptimize(preview.previewTick(input));
        benchmark::DoNotOptimize(preview.keyColours().data());
    }
}

BENCHMARK(previewTick)
    ->ArgNames({"effect", "multi"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 18}, {0, 1}})
    ->Args({7, 0})
    ->Args({20, 0});

}  // namespace

BENCHMARK_MAIN();
