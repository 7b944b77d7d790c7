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
// Backup and restore.
inline constexpr std::string_view kFormatError = "PROFILE_FORMAT_ERROR";  // "%s": the path
inline constexpr std::string_view kRestoreRefused = "MAIN_PROMPT_INPORT";
inline constexpr std::string_view kBackupFailed = "MAIN_BACKUP_FAILED";
// Colour-selection mode captions.
inline constexpr std::string_view kColourModeCaption = "MAIN_SWITCH_COLOR_TEXT";
inline constexpr std::string_view kFunctionModeCaption = "MAIN_SWITCH_FUNCTION_TEXT";

}  // namespace tessera::profile_text
