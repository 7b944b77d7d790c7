#include "core/lighting/EffectTable.h"

#include "core/lang/LanguageTables.h"
#include "core/lighting/LightingRecord.h"

namespace tessera {

EffectTable::EffectTable(const InfoBlockBytes& info) {
    for (std::size_t i = 0; i < kEffectListBytes; ++i) {
        const std::uint8_t effect = info[kEffectListOffset + i];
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

std::vector<std::string> EffectTable::names(const LanguageTables& language,
                                            int languageIndex) const {
    std::vector<std::string> result;
    result.reserve(effects_.size());
    for (int effect : effects_) {
        result.push_back(language.modeName(std::to_string(effect), languageIndex));
    }
    return result;
}

bool supportsUserModes(const InfoBlockBytes& info) {
    for (std::size_t i = 0; i < kEffectListBytes; ++i) {
        if (info[kEffectListOffset + i] == kUserDefinedEffect) return true;
    }
    return false;
}

}  // namespace tessera
