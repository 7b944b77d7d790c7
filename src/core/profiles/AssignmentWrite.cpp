#include "core/profiles/AssignmentWrite.h"

#include <algorithm>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/macros/MacroStream.h"

namespace tessera {

AssignmentWritePlan planAssignmentWrite(const ApplySnapshot& snapshot, std::uint32_t capacity,
                                        int activeProfile, bool allLayers,
                                        const LayerBytes& defaultLayer) {
    std::array<bool, 3> layers{};
    for (int p = 0; p < 3; ++p) layers[p] = allLayers || p == activeProfile;
    return planAssignmentWrite(snapshot, capacity, layers, defaultLayer);
}

AssignmentWritePlan planAssignmentWrite(const ApplySnapshot& snapshot, std::uint32_t capacity,
                                        const std::array<bool, 3>& layers,
                                        const LayerBytes& defaultLayer) {
    AssignmentWritePlan plan;
    const MacroStreamSizes sizes = streamSizes(snapshot.macros);
    if (sizes.withoutNames > capacity) {
        plan.outcome = AssignmentWriteOutcome::MacrosTooLong;
        return plan;
    }
    plan.namesDropped = sizes.withNames > capacity;
    auto stream = encodeMacroStream(snapshot.macros, !plan.namesDropped);
    if (!stream) {
        plan.outcome = AssignmentWriteOutcome::NoStreamBuffer;
        return plan;
    }
    plan.stream = std::move(*stream);

    std::vector<std::uint16_t> numbers;
    numbers.reserve(snapshot.macros.size());
    for (const MacroRecord& macro : snapshot.macros) numbers.push_back(macro.number);
    for (int p = 0; p < 3; ++p) {
        if (!layers[static_cast<std::size_t>(p)]) continue;
        plan.layers.emplace_back(p, encodeLayer(p, snapshot.entries, numbers, defaultLayer));
    }
    return plan;
}

int sendAssignmentWrite(DeviceLink& link, const AssignmentWritePlan& plan) {
    link.beforeWrite(DeviceLink::WriteArea::Keys);
    const auto sequence = link.lockSequence();
    const std::uint32_t departures = link.departures();
    cmdBeginConfig(link);
    // The keyboard keeps a frame only at its end. A transfer that fails leaves the frame
    // unended, so the keyboard never commits a half-written macro area or a layer written
    // over a stream it did not take; the next frame's begin starts again from what it holds.
    int result =
        cmdWriteMacro(link, plan.stream.data(), static_cast<std::uint32_t>(plan.stream.size()));
    if (result != kDeviceOk) return result;
    for (const auto& [profile, layer] : plan.layers) {
        std::uint8_t raw[kLayerBytes];
        std::copy(layer.begin(), layer.end(), std::begin(raw));
        result = cmdWriteKeymap(link, raw, profile);
        if (result != kDeviceOk) return result;
    }
    // An end that failed, or a keyboard that went away meanwhile (one plugged back in
    // answers the end of a frame it never began), means the layers written are not there.
    result = cmdEndConfig(link);
    if (result == kDeviceOk && link.departures() != departures) result = kDeviceNone;
    return result;
}

}  // namespace tessera
