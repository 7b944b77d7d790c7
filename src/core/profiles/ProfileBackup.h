#pragma once
// Backup of the working profile to a profile file of the user's choice, and restore of such
// a file into the working profile and the keyboard.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileContext.h"

namespace tessera {

class KeyAssignments;

// Writes the working profile to `path` (atomically). When parts of the keyboard could not be
// read, asks "MAIN_BACKUP_INCOMPLETE_PROMPT" first (No: nothing is written). A file that
// cannot be written is reported with "MAIN_BACKUP_FAILED"; the previous file, if any, stays
// as it was.
bool backupWorkingProfile(ProfileContext& context, const std::string& path);

// Checks the file (a format error shows "PROFILE_FORMAT_ERROR" with the path, then
// "MAIN_PROMPT_INPORT"; nothing changes). Before anything changes, the keyboard is read
// again and what it holds is saved to a dated file in the user folder (RestoreBackups.h);
// when it could not be read whole or saved the user is asked "PROFILE_RESTORE_NO_BACKUP"
// (No: nothing changes). A valid file then replaces the working profile, and its three layers
// and macros are written to the keyboard in one transaction (writeAssignments, which asks
// about areas that could not be read; No: nothing changes). A write that fails keeps the
// file's content pending as a write of all three layers. True when the file was restored
// and written. `read`: the keyboard as the caller has just read it (readKeyboardImage), so
// that it is not read twice; empty, it is read here.
bool restoreProfileFile(ProfileContext& context, KeyAssignments& assignments,
                        const std::string& path, std::optional<KeyboardImage> read = std::nullopt);

// A language text used as a format with one text: the first "%s" receives it and "%%" gives
// "%"; every other conversion is kept as it stands.
std::string formatWithText(std::string_view format, std::string_view text);
// The same with several texts: each "%s" in turn receives the next one, in one pass (a "%" in
// a text stays as it is); a "%s" beyond the texts is kept as it stands.
std::string formatWithTexts(std::string_view format, std::initializer_list<std::string_view> texts);

}  // namespace tessera
