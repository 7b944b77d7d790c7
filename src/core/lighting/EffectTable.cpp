/*
 * Builds the effect list from the information block's effect bytes and answers lookups both ways,
 * by effect number and by list index, each with a linear scan or a bounds check.
 */
#include "core/lighting/EffectTable.h"

#include "core/lighting/LightingRecord.h"

namespace tessera {

EffectTable::EffectTable(const InfoBlockBytes& info) {
    for (std::size_t i = 0; i < kEffectListBytes; ++i) {
        const std::uint8_t effect = info[kEffectListOffset + i];
        // Skipped zeros leave no gap: bytes 5, 0, 7 give the list 5, 7, so effect 7 sits at index
        // 1.
        if (effect != 0) effects_.push_back(effect);
    }
}

int EffectTable::effectListIndex(int effect) const {
    for (std::size_t k = 0; k < effects_.size(); ++k) {
        if (effects_[k] == effect) return static_cast<int>(k);
    }
    return -1;
}

int EffectTable::effectAt(int listIndex) const {
    if (listIndex < 0 || listIndex >= size()) return 0;
    return effects_[static_cast<std::size_t>(listIndex)];
}

bool supportsUserModes(const InfoBlockBytes& info) {
    for (std::size_t i = 0; i < kEffectListBytes; ++i) {
        if (info[kEffectListOffset + i] == kUserDefinedEffect) return true;
    }
    return false;
}

}  // namespace tessera
