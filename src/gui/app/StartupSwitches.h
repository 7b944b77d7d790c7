#pragma once
// The program's command-line switches, "/Kill" and "/Start", compared without regard to case.
// Every other argument is ignored.

#include <string_view>

namespace tessera {

enum class StartupSwitch { None, Kill, Start };

StartupSwitch startupSwitchOf(std::string_view argument);

}  // namespace tessera
