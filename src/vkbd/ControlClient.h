#pragma once
// `vkbd ctl ...`: sends one command to the running vkbd over its socket and prints the answer.

#include <string>
#include <vector>

namespace tessera::vkbd {

// Returns the exit code: the command's own, 1 when no vkbd answers at socketPath.
int runControlClient(const std::string& socketPath, const std::vector<std::string>& args);

}  // namespace tessera::vkbd
