#pragma once
// Every kind of file the program saves, each through the function the program saves it with,
// in two versions that differ, so that a process killed in the middle of a save can be
// checked: the file afterwards must be one version or the other, whole.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tessera::test {

enum class SaveKind {
    ProfileCache,  // "$Profile<n>" in the per-user folder
    Backup,        // a backup of the working profile to a file of the user's choice
    UserMode,      // "UserDengColor_<p>.userd", one key's colour
    Settings,      // the settings store in the registry file
    Registry,      // "dwLanguageId" in the registry file
    LightingIni,   // "wskb.ini", the lighting panel switch
};

const std::vector<SaveKind>& allSaveKinds();
std::string_view nameOf(SaveKind kind);
bool saveKindFromName(std::string_view name, SaveKind& kind);
// For test names and failure messages.
inline void PrintTo(SaveKind kind, std::ostream* out) {
    *out << nameOf(kind);
}

// The file a kind saves to, inside `folder` (which ends with '/').
std::string savedFile(SaveKind kind, const std::string& folder);
// Prepares `folder` (e.g. the user-mode file's starting copy, taken from `programFolder`)
// and saves version 0. False when a step failed.
bool prepareSave(SaveKind kind, const std::string& folder, const std::string& programFolder);
// Saves version 0 or 1 of the kind's file. False when the save reported failure.
bool saveVersion(SaveKind kind, const std::string& folder, int version);

}  // namespace tessera::test
