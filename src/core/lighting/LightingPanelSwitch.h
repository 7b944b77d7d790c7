#pragma once
// Whether the lighting panel is open survives restarts: "DengCheck" in section "KEYCOLOR" of
// the lighting settings file (PathTable::userIni), "1" open, "0" closed, default "0".

#include <string>

namespace tessera {

// The stored value as a number ("%d"); 0 when missing or not a number.
int readPanelSwitchValue(const std::string& lightingSettingsFile);
bool writePanelSwitch(const std::string& lightingSettingsFile, bool open);

}  // namespace tessera
