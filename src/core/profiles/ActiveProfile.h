#pragma once
// The keyboard's active on-board profile as the program caches it, and the per-user files
// named after the on-board profiles.

#include <string>

namespace tessera {

class DeviceLink;
struct PathTable;

inline constexpr int kOnboardProfiles = 3;

// The cached ActiveProfileIndex when known; otherwise byte 10 of the information block,
// cached and returned. -1 (nothing cached) when the read fails or the keyboard names no
// on-board profile 0..2.
int GetActiveProfileIndex(DeviceLink& link);

// Makes on-board profile n (0..2) active: reads the information block, sets byte 10 and
// writes the block back. Caches n on success and forgets the index (-1) on failure. Returns
// the device result; n outside 0..2 is ignored (nothing sent, kDeviceRefused).
int SetActiveProfileIndex(DeviceLink& link, int n);

// The cache file of on-board profile n: the per-user folder and "$Profile<n>".
std::string ProfileCachePath(const PathTable& paths, int n);

// Creates the per-user folder when it is missing and seeds the three user lighting mode
// files there. False when something could not be written.
bool EnsureUserFolder(const PathTable& paths);

}  // namespace tessera
