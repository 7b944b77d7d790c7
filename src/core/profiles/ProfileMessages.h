#pragma once
// Language keys of the messages and questions the profile logic shows through a Prompter.

#include <string_view>

namespace tessera::profile_text {

// Apply and reset.
inline constexpr std::string_view kMacroTooLong = "EXTRA_MACRO_TOO_LONG";
inline constexpr std::string_view kSpaceTight = "EXTRA_PROFILE_SPACE_TIGHT";
inline constexpr std::string_view kNoActiveProfile = "MAIN_NO_ACTIVE_PROFILE";
inline constexpr std::string_view kWriteFailed = "MAIN_WRITE_FAILED";
inline constexpr std::string_view kResetQuestion = "MAIN_PROMPT_DEFAULT";
// Profile switching.
inline constexpr std::string_view kSwitchQuestion = "PROFILE_SELECT_PROMPT";
inline constexpr std::string_view kEditorOpen = "PROFILE_SEELCT_PROMPT2";
inline constexpr std::string_view kSwitchFailed = "MAIN_SWITCH_FAILED";
// A keyboard whose macro area cannot be read: told once at the reload, and asked before
// anything writes the macro area over it.
inline constexpr std::string_view kMacrosUnreadable = "PROFILE_MACROS_UNREADABLE";
inline constexpr std::string_view kOverwriteUnreadableMacros = "PROFILE_MACROS_OVERWRITE_PROMPT";
// The same for key layers; "%s": the profiles, "1, 3".
inline constexpr std::string_view kKeysUnreadable = "PROFILE_KEYS_UNREADABLE";
inline constexpr std::string_view kOverwriteUnreadableKeys = "PROFILE_KEYS_OVERWRITE_PROMPT";
// The keyboard changed elsewhere while edits were pending; "%d": how many are kept.
inline constexpr std::string_view kEditsKept = "PROFILE_KEYBOARD_CHANGED_EDITS_KEPT";
// The keyboard took the write but the profile's cache file could not be saved; "%s": its path.
inline constexpr std::string_view kCacheWriteFailed = "MAIN_CACHE_WRITE_FAILED";
// Backup and restore.
inline constexpr std::string_view kFormatError = "PROFILE_FORMAT_ERROR";  // "%s": the path
inline constexpr std::string_view kRestoreRefused = "MAIN_PROMPT_INPORT";
inline constexpr std::string_view kBackupFailed = "MAIN_BACKUP_FAILED";
// A backup of a working profile whose keyboard areas were not all read whole.
inline constexpr std::string_view kBackupIncomplete = "MAIN_BACKUP_INCOMPLETE_PROMPT";
inline constexpr std::string_view kRestoreWithoutBackup = "PROFILE_RESTORE_NO_BACKUP";
// Colour-selection mode captions.
inline constexpr std::string_view kColourModeCaption = "MAIN_SWITCH_COLOR_TEXT";
inline constexpr std::string_view kFunctionModeCaption = "MAIN_SWITCH_FUNCTION_TEXT";

}  // namespace tessera::profile_text
