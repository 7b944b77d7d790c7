#include "core/lighting/LightingArrival.h"

#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"

namespace tessera {

int readLightingOnArrival(DeviceLink& link, LightingBlock& block, KeyColourModel& colours,
                          const std::string& lightingSettingsFile) {
    KeyboardState& keyboard = link.keyboard();
    const int profile = keyboard.selectedProfile.load();
    const int result = block.read(link, [&] {
        if (!block.supportsUserModes()) return;
        colours.loadUserModeNames(profile);
        // Inside the read's sequence, so no history entry is kept for it: it only makes the
        // keyboard's page follow the user-mode files, which is where a history entry takes the
        // pages from anyway.
        const LightingTransaction page = colours.loadUserMode(profile);
        // Once per connection: a later re-read only reads.
        if (!keyboard.colourPageSent.load() && page.send(link) == kDeviceOk) {
            keyboard.colourPageSent = true;
        }
    });
    if (result != 0) return result;
    block.readPanelSwitch(lightingSettingsFile, true);
    if (block.supportsUserModes()) colours.recomputeBaseFlags();
    return 0;
}

int rereadLighting(DeviceLink& link, LightingBlock& block,
                   const std::string& lightingSettingsFile) {
    const int result = block.read(link);
    if (result != 0) return result;
    block.readPanelSwitch(lightingSettingsFile, false);
    return 0;
}

}  // namespace tessera
