/*
 * Refreshes the block from the keyboard while one sequence lock is held: the information block
 * first, then the three records inside a begin/end config frame, and finally the selected
 * profile's record decoded into the state.
 */
#include "core/lighting/LightingBlock.h"

#include <algorithm>

#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/LightingPanelSwitch.h"

namespace tessera {

int LightingBlock::read(DeviceLink& link, const std::function<void()>& insideFrame) {
    auto sequence = link.lockSequence();
    // The effect list is cleared before the read, so a failed read leaves no stale effects.
    std::fill_n(info_.begin() + kEffectListOffset, kEffectListBytes, std::uint8_t{0});
    InfoBlockBytes fresh{};
    if (cmdReadInfo(link, fresh) != kDeviceOk) return -1;
    info_ = fresh;

    cmdBeginConfig(link);
    if (insideFrame) insideFrame();
    std::array<std::uint8_t, kReportPayloadBytes> buffer{};
    for (int p = 0; p < kProfileCount; ++p) {
        const auto offset = static_cast<std::uint16_t>(parameterOffset(p, 0));
        // Each record is read at its profile's offset and copied into the image at that same
        // offset.
        if (cmdReadParam(link, buffer, kReportPayloadBytes, offset) != kDeviceOk) continue;
        std::copy_n(buffer.begin(), kLightingRecordBytes, image_.begin() + offset);
    }
    cmdEndConfig(link);

    state_.decode(recordOfProfile(image_, link.keyboard().selectedProfile.load()));
    return 0;
}

void LightingBlock::readPanelSwitch(const std::string& lightingSettingsFile, bool onArrival) {
    const bool open = readPanelSwitchValue(lightingSettingsFile) == 1;
    // On a refresh a stored 0 never closes an open panel.
    if (onArrival || open) state_.panelOpen = open;
}

}  // namespace tessera
