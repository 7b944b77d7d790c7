#pragma once
// The parts of a snapshot that come from the keyboard and the user-mode files, and the way
// they go back to the files: shared by the command-line tool and the window.

#include <array>
#include <cstdint>
#include <string>

#include "core/snapshot/KeyboardSnapshot.h"

namespace tessera {

class DeviceLink;
struct InfoBlock;
class LanguageTables;
struct PathTable;
class WorkingProfile;

using LightingRecords = std::array<std::array<std::uint8_t, kLightingRecordBytes>, kProfileCount>;

// Every colour slot's name: the key's English name ("A", "Left Ctrl"), "G" for the macro
// keys' slot, "slot N" for a slot without a key.
const SlotNames& snapshotSlotNames(const LanguageTables& lang);

// The three lighting records, as a device result.
int readLightingRecords(DeviceLink& link, LightingRecords& records);

// The user-mode files' modes, names and the colour page the program sends for each profile.
void readUserModes(const PathTable& paths, KeyboardSnapshot& snapshot);
// Writes what differs from the files; the count of values written, or -1 when one failed.
int writeUserModes(const PathTable& paths, const KeyboardSnapshot& snapshot);

// The snapshot of a keyboard whose key maps and macros (`keys`, read whole) and lighting
// records were read, with the user-mode files.
KeyboardSnapshot snapshotOfKeyboard(const LanguageTables& lang, const InfoBlock& info,
                                    const WorkingProfile& keys, const LightingRecords& records,
                                    const PathTable& paths);

// The document as saved; `note` says when and why it was taken.
std::string snapshotDocument(const LanguageTables& lang, KeyboardSnapshot snapshot,
                             const std::string& note);

}  // namespace tessera
