/*
 * Decides whether the keyboard's firmware is older than 0x0103 by reading its information block.
 * It also builds the program, parameter and working folder that start the upgrade package from the
 * PathTable's folders.
 */
#include "core/profiles/FirmwareCheck.h"

#include "core/device/Commands.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/platform/PathTable.h"

namespace tessera {

bool firmwareNeedsUpgrade(std::uint16_t version) {
    // A version of 0 is treated as unknown rather than old, so it never asks for an upgrade.
    return version != 0 && version < kMinimumFirmwareVersion;
}

bool keyboardNeedsFirmwareUpgrade(DeviceLink& link) {
    InfoBlock info;
    // A failed read counts as up to date, so no upgrade question follows.
    if (cmdReadInfo(link, info.bytes) != kDeviceOk) return false;
    return firmwareNeedsUpgrade(info.firmwareVersion());
}

UpgradeLaunch upgradeLaunch(const PathTable& paths) {
    return {paths.exeFolder + std::string(kUpgradePackageName), "In the upgrade", paths.helpFolder};
}

}  // namespace tessera
