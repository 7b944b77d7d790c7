// Layer encoding and decoding (every apply and capture) and key-event translation (every key
// the recorder sees).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/keys/FactoryDefaultLayer.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"

namespace {

using namespace tessera;

// Fills every entry with a repeating mix of kinds 0..8 and values 0..17 instead of an empty table;
// for example, entry 20 gets kind 2 and value 2.
std::vector<KeyEntry> busyKeyTable() {
    std::vector<KeyEntry> table(kKeyTableEntries);
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i].kind = static_cast<std::uint16_t>(i % 9);
        table[i].value = static_cast<std::uint32_t>(i % 18);
    }
    return table;
}

void BM_EncodeLayer(benchmark::State& state) {
    const std::vector<KeyEntry> table = busyKeyTable();
    const LayerBytes defaults = factoryDefaultLayer();
    // Six macro numbers are passed to the encoding of layer 1.
    const std::uint16_t macros[] = {1, 2, 3, 5, 8, 13};
    for (auto _ : state) benchmark::DoNotOptimize(encodeLayer(1, table, macros, defaults));
}
BENCHMARK(BM_EncodeLayer);

void BM_DecodeLayer(benchmark::State& state) {
    const LayerBytes defaults = factoryDefaultLayer();
    const std::uint16_t macros[] = {1, 2, 3};
    // The input is encoded once, outside the loop, so only decodeLayer is timed, on a layer that
    // encodeLayer produced for layer 0.
    const LayerBytes layer = encodeLayer(0, busyKeyTable(), macros, defaults);
    for (auto _ : state) benchmark::DoNotOptimize(decodeLayer(layer, defaults));
}
BENCHMARK(BM_DecodeLayer);

void BM_KeyOfEvent(benchmark::State& state) {
    std::uint32_t i = 0;
    for (auto _ : state) {
        // Walks the whole button table in turn, wrapping with the modulo, so each iteration
        // translates a different key.
        const KeyButton& button = KeyButtonTable[i++ % kKeyButtons];
        // Builds the event from the button's own key and translates it back into a key.
        benchmark::DoNotOptimize(keyOfEvent(keyInfoOf(button.key).vk, keyDataOfCode(button.key)));
    }
}
BENCHMARK(BM_KeyOfEvent);

}  // namespace

BENCHMARK_MAIN();
