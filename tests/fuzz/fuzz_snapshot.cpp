// Snapshot documents as a user might hand them over: reading refuses, naming a place, or
// gives a snapshot that writes out and reads back to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/KeyboardSnapshot.h"

namespace {

// The seeds name the keys K0..K125.
const tessera::SlotNames& names() {
    static const tessera::SlotNames table = [] {
        tessera::SlotNames built;
        for (int slot = 0; slot < tessera::kColourSlots; ++slot) {
            built[static_cast<std::size_t>(slot)] = "K" + std::to_string(slot);
        }
        return built;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tessera::KeyboardSnapshot snapshot;
    tessera::WorkingProfile keys;
    std::string error;
    if (!tessera::snapshotFromText(text, names(), snapshot, keys, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string again = tessera::snapshotToJson(snapshot, names()).dump();
    tessera::KeyboardSnapshot second;
    if (!tessera::snapshotFromText(again, names(), second, keys, error) ||
        !tessera::sameState(snapshot, second, names())) {
        std::abort();
    }
    return 0;
}
