#pragma once
// What the program knows of the keyboard's lighting: its information block copy (the effect
// list), the three raw lighting records as read (the parameter image) and the decoded state
// of the selected profile. Filled by read(), changed field by field by the panel.

#include <functional>
#include <string>

#include "core/device/Commands.h"
#include "core/lighting/EffectTable.h"
#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingState.h"

namespace tessera {

class DeviceLink;

class LightingBlock {
  public:
    // Reads the information block, then, inside one begin/end frame, the three lighting
    // records, and decodes the selected profile's record. `insideFrame` runs right after
    // CMD_BEGIN_CONFIG (a keyboard's arrival loads the user mode there). Returns 0, or -1 when
    // the information block cannot be read: the effect list is then empty and the state keeps
    // its values. A record whose read fails keeps what the image held for that profile.
    int read(DeviceLink& link, const std::function<void()>& insideFrame = {});

    // panelOpen from the "DengCheck" value of the lighting settings file: on a refresh only a
    // stored 1 changes it (to open); on a keyboard's arrival it becomes (stored value = 1).
    void readPanelSwitch(const std::string& lightingSettingsFile, bool onArrival);

    const InfoBlockBytes& info() const { return info_; }
    const ParameterImage& image() const { return image_; }
    EffectTable effectTable() const { return EffectTable(info_); }
    bool supportsUserModes() const { return tessera::supportsUserModes(info_); }

    LightingState& state() { return state_; }
    const LightingState& state() const { return state_; }

  private:
    InfoBlockBytes info_{};
    ParameterImage image_{};
    LightingState state_;
};

}  // namespace tessera
