#pragma once
// The write of key assignments and macros to the keyboard, split into what is sent (worked
// out from the apply snapshot alone) and the one transaction that sends it.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/device/KeyboardState.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera {

class DeviceLink;

enum class AssignmentWriteOutcome {
    Ready,           // send the stream and the layers
    MacrosTooLong,   // the macros do not fit the capacity even without names: send nothing
    NoStreamBuffer,  // the stream could not be built: send nothing
};

struct AssignmentWritePlan {
    AssignmentWriteOutcome outcome = AssignmentWriteOutcome::Ready;
    std::vector<std::uint8_t> stream;  // the whole macro stream, exactly its size
    bool namesDropped = false;         // fits only without names ("EXTRA_PROFILE_SPACE_TIGHT")
    std::vector<std::pair<int, LayerBytes>> layers;  // on-board profile and its layer, ascending
};

// The macro stream carries names when they fit `capacity`, none when only that fits, and
// nothing is sent when even that does not fit. The layers: `activeProfile`'s, or all three
// with `allLayers`.
AssignmentWritePlan planAssignmentWrite(const ApplySnapshot& snapshot, std::uint32_t capacity,
                                        int activeProfile, bool allLayers,
                                        const LayerBytes& defaultLayer);
// The same with the layers to write named, in ascending order.
AssignmentWritePlan planAssignmentWrite(const ApplySnapshot& snapshot, std::uint32_t capacity,
                                        const std::array<bool, 3>& layers,
                                        const LayerBytes& defaultLayer);

// One transaction, holding the sequence lock: CMD_BEGIN_CONFIG, CMD_WRITE_MACRO (the whole
// stream from offset 0), CMD_WRITE_KEYMAP per layer, CMD_END_CONFIG. The first transfer that
// fails ends the frame unended, so that the keyboard commits none of it, and is the result;
// so is a failed end or a keyboard that went away during the frame. kDeviceOk when all of
// it was sent and ended.
int sendAssignmentWrite(DeviceLink& link, const AssignmentWritePlan& plan);

}  // namespace tessera
