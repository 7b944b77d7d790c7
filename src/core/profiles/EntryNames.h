#pragma once
// The names a profile's key entries are shown and written with: the slot's key and what the
// entry plays.

#include <cstddef>
#include <string>

#include "core/keys/KeyTables.h"

namespace tessera {

class LanguageTables;
class WorkingProfile;

// "G1".."G9" for the macro keys (bank B's with " (bank B)"), the key's name for slots
// 1..255, empty for the slots that hold no key.
std::string slotName(const LanguageTables& lang, KeySlot slot);
// What the entry at `index` names: a key, a macro, a media function, a keyboard function, or
// the entry's text. Empty when it names nothing.
std::string targetOf(const LanguageTables& lang, const WorkingProfile& profile, std::size_t index);

}  // namespace tessera
