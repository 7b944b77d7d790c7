#pragma once
// The names shown in the effect list: language section "MODE" under the effect's decimal
// number, "#Error" when the language file lacks it.

#include <string>
#include <vector>

namespace tessera {

class EffectTable;
class LanguageTables;

std::vector<std::string> effectNames(const EffectTable& effects, const LanguageTables& language,
                                     int languageIndex);

}  // namespace tessera
