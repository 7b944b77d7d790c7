#pragma once
// A device library without any keyboard, for window tests where the keyboard is not the
// point: every function is there, Init succeeds, the count is 0 and every request is
// refused. Put it into AppServices::nexlink before the window starts.

#include "core/device/NexlinkApi.h"

namespace tessera::test {

NexlinkBinding offlineNexlink();

}  // namespace tessera::test
