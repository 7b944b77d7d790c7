#pragma once
// The processes running now, by the names a process rule matches, read from /proc.

#include <string>
#include <vector>

#include "core/apprules/AppRules.h"

namespace tessera {

// Each process's command name (/proc/N/comm), the file name of argv[0], and of every
// argument ending in ".exe" (a Windows program under Wine or Proton; '\' separates folders
// there). Processes that vanish while being read are left out.
std::vector<RunningProcess> readRunningProcesses(const std::string& procRoot = "/proc");

}  // namespace tessera
