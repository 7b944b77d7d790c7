// Macro stream encoding and decoding at the sizes the model allows.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/macros/MacroStream.h"

namespace {

std::vector<tessera::MacroRecord> macros(std::size_t count, std::size_t actions,
                                         std::size_t nameChars) {
    std::vector<tessera::MacroRecord> list(count);
    for (std::size_t i = 0; i < count; ++i) {
        list[i].number = static_cast<std::uint16_t>(i + 1);
        list[i].name.assign(nameChars, u'N');
        for (std::size_t k = 0; k < actions; ++k) {
            list[i].actions.push_back({static_cast<std::uint32_t>(10 * (k % 4000)),
                                       static_cast<tessera::KeyCode>(k % 2 ? 0x036 : 0x120),
                                       static_cast<std::uint16_t>(k % 2)});
        }
    }
    return list;
}

// 100 macros of 2000 actions: the sizes are computed and the stream is refused (it cannot
// be described with 16-bit sizes).
void BM_MaximalListSizesAndRefusal(benchmark::State& state) {
    const auto list = macros(100, 2000, 249);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessera::streamSizes(list));
        benchmark::DoNotOptimize(tessera::encodeMacroStream(list, false));
    }
}
BENCHMARK(BM_MaximalListSizesAndRefusal)->Unit(benchmark::kMillisecond);

// The largest stream that exists: 100 macros of 160 actions, 64616 bytes.
void BM_EncodeDecodeLargestStream(benchmark::State& state) {
    const auto list = macros(100, 160, 0);
    for (auto _ : state) {
        const auto stream = tessera::encodeMacroStream(list, false);
        const auto decoded = tessera::decodeMacroStream(*stream, u"Macro");
        benchmark::DoNotOptimize(decoded.macros.data());
    }
}
BENCHMARK(BM_EncodeDecodeLargestStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
