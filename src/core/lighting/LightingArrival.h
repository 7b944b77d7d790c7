#pragma once
// The lighting reads of the main window. At a keyboard's arrival the selected profile's
// user mode is loaded and, the first time since the keyboard's connection, its colour page
// sent inside the read's frame, so on the wire:
// CMD_READ_INFO, CMD_BEGIN_CONFIG, [CMD_BEGIN_CONFIG, 8 x CMD_WRITE_COLORS, CMD_END_CONFIG],
// 3 x CMD_READ_PARAM, CMD_END_CONFIG. Both return 0, or -1 when the information block
// cannot be read.

#include <string>

namespace tessera {

class DeviceLink;
class KeyColourModel;
class LightingBlock;

// Arrival: names and mode of the selected profile when the keyboard offers user modes, the
// panel switch as stored, and the base-colour flags recomputed from the loaded pages. Run
// again for the same connection (the keyboard was changed elsewhere), it sends nothing.
int readLightingOnArrival(DeviceLink& link, LightingBlock& block, KeyColourModel& colours,
                          const std::string& lightingSettingsFile);
// After a profile button, a language change or the keyboard's own lighting change.
int rereadLighting(DeviceLink& link, LightingBlock& block, const std::string& lightingSettingsFile);

}  // namespace tessera
