#pragma once
// A snapshot of the whole keyboard taken from, and written to, the keyboard and the user's
// lighting-mode files: the key maps and macros, the three lighting records, the colour pages
// and the user modes. Writing checks the whole snapshot first, then sends every keyboard
// area in one transaction, reads each back and says which areas hold the new values.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/device/DeviceResult.h"
#include "core/profiles/KeyboardImage.h"
#include "core/snapshot/KeyboardSnapshot.h"
#include "core/snapshot/SnapshotCapture.h"

namespace tessera {
class DeviceLink;
class LanguageTables;
class WorkingProfile;
}  // namespace tessera

namespace tessera::cli {

class CliContext;

// What a snapshot takes from the keyboard, as read: the key maps and macros, and (only when
// those were read whole: a keyboard that does not answer is not asked again) the lighting
// records.
struct KeyboardRead {
    KeyboardImage image;
    LightingRecords records{};
    int recordsResult = kDeviceNone;
};
KeyboardRead readKeyboard(CliContext& context, DeviceLink& link);

// The snapshot of what was read and of the user-mode files. Nothing, with `problem` saying
// what could not be read, when any area could not be read whole; `noAnswer` then says
// whether the keyboard did not answer (rather than holding a damaged macro area).
std::optional<KeyboardSnapshot> snapshotOf(CliContext& context, const KeyboardRead& read,
                                           std::string& problem, bool& noAnswer);
// The same from a fresh read of the keyboard.
std::optional<KeyboardSnapshot> takeSnapshot(CliContext& context, DeviceLink& link,
                                             std::string& problem, bool& noAnswer);

// The document as saved; `note` says when and why it was taken.
std::string snapshotDocument(CliContext& context, KeyboardSnapshot snapshot,
                             const std::string& note);

// A snapshot read from a file and checked whole, with its key maps and macros read.
struct CheckedSnapshot {
    KeyboardSnapshot snapshot;
    std::shared_ptr<const WorkingProfile> keys;
};

// What a load does with a snapshot that does not fit this keyboard.
enum class Misfits {
    Refuse,
    // Refused, and each misfit also printed on stdout as a line "misfit: PLACE: why", for a
    // program that asks whether to load what fits: a refusal it can tell from any other.
    RefuseListing,
    // What fits is written, what was left out listed (--force).
    LeaveOut,
};

// Writes `snapshot` to the keyboard and the user-mode files. A snapshot from another
// firmware, or with what the keyboard does not offer, is handled as `misfits` says, its
// refusal naming the place. Once the snapshot is to be written, the keyboard's present state
// is kept in the history (when the context wants it) from the read that the check of the
// lighting records uses. Returns the exit status.
int loadSnapshot(CliContext& context, DeviceLink& link, const CheckedSnapshot& checked,
                 Misfits misfits);

// Reads a snapshot file; prints why and returns nothing when it is refused.
std::optional<CheckedSnapshot> readSnapshotFile(CliContext& context, const std::string& path);

}  // namespace tessera::cli
