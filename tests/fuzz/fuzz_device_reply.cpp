// What the keyboard sends back, taken apart as the program does: a reply report, a
// key-assignment layer against the built-in default layer, and a lighting record. Nothing
// may read outside its input, and the decoded lighting state stays inside what the panel
// can show.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/device/HidReport.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/lighting/LightingState.h"

namespace {

template <typename Array>
Array take(const std::uint8_t* data, std::size_t size) {
    Array out{};
    std::copy_n(data, std::min(size, out.size()), out.begin());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessera;
    const auto report = HidReport::decode(take<ReportBytes>(data, size));
    (void)report;

    tessera::KeyboardState state;
    initialiseDefaultLayer(state);
    const KeyEntryBlock block = decodeLayer(take<LayerBytes>(data, size), state.defaultLayer());
    (void)block;

    LightingState lighting;
    lighting.decode(take<LightingRecord>(data, size));
    if (lighting.reportRate < 0 || lighting.reportRate > 3) std::abort();
    if (lighting.colourChoice < 0 || lighting.colourChoice > 3) std::abort();
    return 0;
}
