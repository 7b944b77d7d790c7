#pragma once
// The default layer the virtual keyboard reports: it agrees with the built-in default layer
// on every position that one lists, and puts every other key of the main window's key
// buttons and the nine G keys of bank A at free positions (bank B's G keys where positions
// remain). Used by vkbd for its read-only default layer and by tests.

#include "core/device/KeyboardState.h"

namespace tessera {

LayerBytes factoryDefaultLayer();

}  // namespace tessera
