/*
 * Checks a key-assignment write by reading each area it touched back from the keyboard and grading
 * it written, not written or unknown. readBackAssignments reads the macro area and then each
 * planned key map, and turns each read into an AreaState through compareRead. allWritten and
 * stateWords let the caller sum up and print the result.
 */
#include "cli/AreaReadBack.h"

#include <algorithm>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/profiles/AssignmentWrite.h"

namespace tessera::cli {

const char* stateWords(AreaState state) {
    switch (state) {
        case AreaState::Written:
            return "written";
        case AreaState::NotWritten:
            return "NOT written (it holds other values)";
        case AreaState::Unknown:
            break;
    }
    return "unknown (it could not be read back)";
}

// Any result other than kDeviceOk gives Unknown, whatever `same` says, because the compared buffer
// then holds no reliable data.
AreaState compareRead(int result, bool same) {
    if (result != kDeviceOk) return AreaState::Unknown;
    return same ? AreaState::Written : AreaState::NotWritten;
}

// An empty list counts as all written.
bool allWritten(const std::vector<AreaCheck>& areas) {
    return std::all_of(areas.begin(), areas.end(),
                       [](const AreaCheck& area) { return area.state == AreaState::Written; });
}

std::vector<AreaCheck> readBackAssignments(DeviceLink& link, const AssignmentWritePlan& plan) {
    std::vector<AreaCheck> areas;
    // The buffer is sized to the plan's stream, so the read covers exactly as much of the macro
    // area as was sent, and the comparison spans the whole stream.
    std::vector<std::uint8_t> stream(plan.stream.size());
    const int result = cmdReadMacro(link, stream.data(), static_cast<std::uint32_t>(stream.size()));
    areas.push_back({"the macro area", compareRead(result, stream == plan.stream)});
    for (const auto& [profile, layer] : plan.layers) {
        // Only as many bytes as the plan's layer holds are compared against this kLayerBytes
        // buffer.
        std::uint8_t raw[kLayerBytes];
        const int read = cmdReadKeymap(link, raw, profile);
        areas.push_back({"the key map of profile " + std::to_string(profile),
                         compareRead(read, std::equal(layer.begin(), layer.end(), raw))});
    }
    return areas;
}

}  // namespace tessera::cli
