#pragma once
// A profile in words: the keys of each on-board profile that do something other than their
// default, and the macros with their actions.

#include <cstddef>
#include <iosfwd>
#include <string>

#include "core/keys/KeyTables.h"
#include "core/profiles/EntryNames.h"

namespace tessera {
class LanguageTables;
class WorkingProfile;
}  // namespace tessera

namespace tessera::cli {

// What the entry at `index` does, e.g. "key Left Ctrl", "macro 2 \"Combo\"".
std::string describeEntry(const LanguageTables& lang, const WorkingProfile& profile,
                          std::size_t index);

// The assigned keys of on-board profile p, one "  Name: what it does" line each; their count.
int printProfileKeys(std::ostream& out, const LanguageTables& lang, const WorkingProfile& profile,
                     int p);
// Every profile's assigned keys, then the macros with their actions.
void printProfileText(std::ostream& out, const LanguageTables& lang, const WorkingProfile& profile);

}  // namespace tessera::cli
