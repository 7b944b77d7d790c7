/*
 * Reads and writes the panel-open flag as one INI key. Reading falls back to 0 both when the key
 * is absent, through the "0" default, and when its text does not parse as a number.
 */
#include "core/lighting/LightingPanelSwitch.h"

#include "core/platform/Ini.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {
constexpr std::string_view kSection = "KEYCOLOR";
constexpr std::string_view kKey = "DengCheck";
}  // namespace

int readPanelSwitchValue(const std::string& lightingSettingsFile) {
    return parseLeadingInt(iniRead(lightingSettingsFile, kSection, kKey, "0")).value_or(0);
}

bool writePanelSwitch(const std::string& lightingSettingsFile, bool open) {
    return iniWrite(lightingSettingsFile, kSection, kKey, open ? "1" : "0");
}

}  // namespace tessera
