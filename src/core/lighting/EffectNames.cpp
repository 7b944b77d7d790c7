/*
 * Builds the effect list's display names in list order, one name per effect, by looking up each
 * effect's decimal number in the language tables, so name k belongs to list index k.
 */
#include "core/lighting/EffectNames.h"

#include "core/lang/LanguageTables.h"
#include "core/lighting/EffectTable.h"

namespace tessera {

std::vector<std::string> effectNames(const EffectTable& effects, const LanguageTables& language,
                                     int languageIndex) {
    std::vector<std::string> names;
    names.reserve(effects.effects().size());
    for (int effect : effects.effects()) {
        names.push_back(language.modeName(std::to_string(effect), languageIndex));
    }
    return names;
}

}  // namespace tessera
