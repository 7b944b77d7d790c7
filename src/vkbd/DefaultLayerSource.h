#pragma once
// The virtual keyboard's read-only default layer.

#include "core/platform/AppState.h"

namespace tessera::vkbd {

LayerBytes defaultLayer();

}  // namespace tessera::vkbd
