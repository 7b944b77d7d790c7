#pragma once
// After a write: what each keyboard area it wrote holds, read back and compared with what was
// sent. The keyboard's acknowledgement alone does not say that it stored the bytes.

#include <string>
#include <vector>

namespace tessera {
class DeviceLink;
struct AssignmentWritePlan;
}  // namespace tessera

namespace tessera::cli {

enum class AreaState { Written, NotWritten, Unknown };

struct AreaCheck {
    std::string name;  // "the macro area", "the key map of profile 1"
    AreaState state;
};

// "written", "NOT written (it holds other values)", "unknown (it could not be read back)".
const char* stateWords(AreaState state);
// Unknown when the read failed, else whether the area holds what was sent.
AreaState compareRead(int result, bool same);
bool allWritten(const std::vector<AreaCheck>& areas);

// Reads back the macro area (as far as the plan's stream goes) and each key map the plan
// wrote.
std::vector<AreaCheck> readBackAssignments(DeviceLink& link, const AssignmentWritePlan& plan);

}  // namespace tessera::cli
