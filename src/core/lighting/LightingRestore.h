#pragma once
// The default button with the lighting panel open: effect 1 selected (its effect write),
// the panel's controls back to their defaults, the profile's user-mode file replaced by the
// default one and its page sent (when the keyboard offers user modes), then the default
// record. Returns the transactions in the order they go to the keyboard.

#include <vector>

#include "core/lighting/LightingTransaction.h"

namespace tessera {

class KeyColourModel;
class LightingBlock;

std::vector<LightingTransaction> restoreLightingDefaults(LightingBlock& block,
                                                         KeyColourModel& colours, int profile);

}  // namespace tessera
