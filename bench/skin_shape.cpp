// Building the main window's shape from an 1100 x 500 mask: a dark body with rounded
// corners and a notch, everything else white.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/skin/WindowShape.h"

namespace {

// Four bytes per pixel, all 255 (white) to start. cx and cy are a pixel's distance into a corner
// square, zero away from the corners; with radius 18, pixel (0,0) gives 18²+18² = 648 > 324, so it
// stays white, while (10,10) gives 8²+8² = 128 and is painted dark.
std::vector<std::uint8_t> makeMask(int w, int h, int radius) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The last column, x = w - 1, gives cx = radius, mirroring x = 0.
            int cx = x < radius ? radius - x : (x >= w - radius ? x - (w - radius - 1) : 0);
            int cy = y < radius ? radius - y : (y >= h - radius ? y - (h - radius - 1) : 0);
            bool inside = cx * cx + cy * cy <= radius * radius;
            if (y < 40 && x > 400 && x < 700) inside = false;  // a notch in the top edge
            if (inside) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = 20;
                p[1] = 22;
                p[2] = 28;
            }
        }
    return px;
}

void BM_WindowShape1100x500(benchmark::State& state) {
    const int w = 1100, h = 500;
    std::vector<std::uint8_t> px = makeMask(w, h, 18);
    // Rows are w * 4 bytes long, with 4 bytes per pixel, matching makeMask.
    tessera::MaskView view{px.data(), w, h, static_cast<std::size_t>(w) * 4, 4};
    for (auto _ : state) {
        tessera::WindowShape shape;
        shape.build(view);
        benchmark::DoNotOptimize(shape.rects().data());
    }
    // Built once more outside the timed loop, only to report how many rectangles the shape holds.
    tessera::WindowShape shape;
    shape.build(view);
    state.counters["rects"] = static_cast<double>(shape.rects().size());
}
BENCHMARK(BM_WindowShape1100x500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
