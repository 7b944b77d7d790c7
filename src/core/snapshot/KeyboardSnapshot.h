#pragma once
// The whole keyboard in one JSON document (docs/snapshot.md): the key maps and macros in
// the form `tessera-cli show --json` prints, the three lighting records (report rates
// included), and per on-board profile its colour page and its ten user lighting modes with
// their names. Per-key colours are keyed by key name, so that a snapshot reads and diffs
// well. Reading refuses anything it does not understand, naming the place ("/lighting/1/
// speed: ...").

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/lighting/ColourPageImage.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/UserModeFile.h"

namespace tessera {

class WorkingProfile;

inline constexpr std::string_view kSnapshotFormat = "tessera-snapshot";
inline constexpr int kSnapshotVersion = 1;
// Larger documents are refused before they are parsed: a full snapshot is far smaller.
inline constexpr std::size_t kMaxSnapshotBytes = 16 * 1024 * 1024;

// The name of each colour slot (matrix position); every slot has one, all different.
using SlotNames = std::array<std::string, kColourSlots>;

struct UserModeSnapshot {
    std::string name;
    UserModeSettings settings;
    std::map<int, KeyColourEntry> keys;  // by slot: the keys the user-mode file holds
};

struct ProfileLightingSnapshot {
    std::array<std::uint8_t, kLightingRecordBytes> record{};
    std::array<std::uint8_t, kColourPageBytes> colourPage{};
    int presentMode = 0;
    std::array<UserModeSnapshot, kUserModeCount> modes;
};

struct KeyboardSnapshot {
    std::uint16_t firmware = 0;
    int activeProfile = 0;
    // Where and when it was taken, free text ("before: lighting brightness"); not compared.
    std::string note;
    nlohmann::ordered_json profile;  // key maps and macros, as `show --json` prints them
    std::array<ProfileLightingSnapshot, kProfileCount> profiles;
};

nlohmann::ordered_json snapshotToJson(const KeyboardSnapshot& snapshot, const SlotNames& names);
// Reads a snapshot document and checks it whole, its key maps and macros (read into `keys`)
// included. On any problem returns false with `error` naming the place; `snapshot` and
// `keys` are then unspecified.
bool snapshotFromText(std::string_view text, const SlotNames& names, KeyboardSnapshot& snapshot,
                      WorkingProfile& keys, std::string& error);

// A firmware version as the document writes it: "0x0105".
std::string firmwareText(std::uint16_t version);

// The same keyboard state: everything but the note.
bool sameState(const KeyboardSnapshot& a, const KeyboardSnapshot& b, const SlotNames& names);

}  // namespace tessera
