/*
 * Keeps the keyboard's active on-board profile in the atomic cache of the link's KeyboardState. A
 * read fills the cache from the information block only while it holds a negative value. A set
 * rewrites the block and then stores either the new index or -1.
 */
#include "core/profiles/ActiveProfile.h"

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"

namespace tessera {

int GetActiveProfileIndex(DeviceLink& link) {
    std::atomic<int>& cached = link.keyboard().activeProfileIndex;
    // A negative value means unknown. A known index returns without any device traffic.
    if (const int known = cached.load(); known >= 0) return known;
    InfoBlock info;
    if (cmdReadInfo(link, info.bytes) != kDeviceOk) return -1;
    const int active = info.activeProfile();
    // An index of 3 or more is not cached, so the next call asks the keyboard again.
    if (active >= kOnboardProfiles) return -1;
    cached = active;
    return active;
}

int SetActiveProfileIndex(DeviceLink& link, int n) {
    if (n < 0 || n >= kOnboardProfiles) return kDeviceRefused;
    // Read, change byte 10, write back: the rest of the block stays as the keyboard has it.
    const auto sequence = link.lockSequence();
    InfoBlock info;
    int result = cmdReadInfo(link, info.bytes);
    if (result == kDeviceOk) {
        info.setActiveProfile(static_cast<std::uint8_t>(n));
        result = cmdWriteInfo(link, info.bytes);
    }
    // On failure the cache becomes -1, so the next GetActiveProfileIndex reads the keyboard
    // instead of keeping an index that may not have been written.
    link.keyboard().activeProfileIndex = result == kDeviceOk ? n : -1;
    return result;
}

std::string ProfileCachePath(const PathTable& paths, int n) {
    // For example, n = 1 gives userFolder + "$Profile1".
    return paths.userFolder + "$Profile" + std::to_string(n);
}

bool EnsureUserFolder(const PathTable& paths) {
    return seedUserModeFiles(paths);
}

}  // namespace tessera
