#pragma once
// The main window's private messages and their tags (wParam). A message that
// arrives with any other tag is ignored. Numbers and tags are shared with other copies of
// the program, which send MSG_OPEN and MSG_KILL through the instance socket, and with
// tessera-cli, which sends MSG_PROFILE after it changed the keyboard.

#include <cstdint>

namespace tessera::msg {

inline constexpr std::uint32_t kKill = 0x4D4B;
inline constexpr std::uint32_t kKillTag = 0x4C4C494B;
inline constexpr std::uint32_t kOpen = 0x5350;
inline constexpr std::uint32_t kOpenTag = 0x4F50454E;
inline constexpr std::uint32_t kInit = 0x4D4E;
inline constexpr std::uint32_t kInitTag = 0x494E4954;
inline constexpr std::uint32_t kProfile = 0x5452;
inline constexpr std::uint32_t kProfileTag = 0x50524F46;
inline constexpr std::uint32_t kLed = 0x5045;
inline constexpr std::uint32_t kLedTag = 0x004C4544;
inline constexpr std::uint32_t kLang = 0x5041;
inline constexpr std::uint32_t kLangTag = 0x4C414E47;
inline constexpr std::uint32_t kDeviceLost = 0x4753;
inline constexpr std::uint32_t kDeviceLostTag = 0;

// Commands of the tray menu and the button menu.
inline constexpr int kCmdOpen = 32771;
inline constexpr int kCmdAbout = 32773;
inline constexpr int kCmdExit = 32774;
inline constexpr int kCmdRestore = 32776;
inline constexpr int kCmdBackup = 32777;

}  // namespace tessera::msg
