#pragma once
// Backup of the working profile to a profile file of the user's choice, and restore of such
// a file into the working profile and the keyboard.

#include <string>
#include <string_view>

#include "core/profiles/ProfileContext.h"

namespace tessera {

class KeyAssignments;

// Writes the working profile to `path` (atomically). A file that cannot be written is
// reported with "MAIN_BACKUP_FAILED"; the previous file, if any, stays as it was.
bool backupWorkingProfile(ProfileContext& context, const std::string& path);

// Checks the file (a format error shows "PROFILE_FORMAT_ERROR" with the path, then
// "MAIN_PROMPT_INPORT"; nothing changes). Before anything changes, the keyboard's current
// profile is saved to a dated file in the user folder (RestoreBackups.h); when that fails the
// user is asked "PROFILE_RESTORE_NO_BACKUP", and when the keyboard's macros cannot be read
// "PROFILE_MACROS_OVERWRITE_PROMPT" (No: nothing changes). A valid file replaces the working
// profile, is saved to the active profile's cache file when that exists, and its three layers and
// macros are written to the keyboard in one transaction. PendingChanges is cleared when the write
// succeeds and set when it does not, so that the user can apply again. True when the file
// was restored and written.
bool restoreProfileFile(ProfileContext& context, KeyAssignments& assignments,
                        const std::string& path);

// A language text used as a format with one text: the first "%s" receives it and "%%" gives
// "%"; every other conversion is kept as it stands.
std::string formatWithText(std::string_view format, std::string_view text);

}  // namespace tessera
