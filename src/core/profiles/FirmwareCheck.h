#pragma once
// The firmware version check the main window runs each time it is asked to open itself, and
// how the separate upgrade package is started.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessera {

class DeviceLink;
struct PathTable;

inline constexpr std::uint16_t kMinimumFirmwareVersion = 0x0103;
// The question, in a message box without owner, with OK and Cancel.
inline constexpr std::string_view kFirmwareTooOldText = "The current version is too low!";
inline constexpr std::string_view kFirmwareTooOldCaption = "Version update";

// True for a known version (not 0) below 0x0103.
bool firmwareNeedsUpgrade(std::uint16_t version);

// Reads the information block: true when the keyboard answers with a version that needs an
// upgrade; false when the read fails or the version is 0 or new enough.
bool keyboardNeedsFirmwareUpgrade(DeviceLink& link);

// Answering OK starts the upgrade package next to the program ("Open", this parameter, the
// program's "Help" folder as working folder), shown normally and not waited for; Cancel ends
// the program at once with exit code 0.
struct UpgradeLaunch {
    std::string program;
    std::string parameter;
    std::string workingFolder;
};
inline constexpr std::string_view kUpgradePackageName = "tz740lux-mk-firmware-upgrade";
UpgradeLaunch upgradeLaunch(const PathTable& paths);

}  // namespace tessera
