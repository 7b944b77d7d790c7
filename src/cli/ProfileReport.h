#pragma once
// A profile file in words: the keys of each on-board profile that do something other than
// their default, and the macros with their actions. As readable text, or as JSON (the
// format is described in docs/profile-json.md).

#include <iosfwd>
#include <string>

namespace tessera {
class LanguageTables;
class WorkingProfile;
}  // namespace tessera

namespace tessera::cli {

void printProfileText(std::ostream& out, const LanguageTables& lang, const WorkingProfile& profile);
void printProfileJson(std::ostream& out, const LanguageTables& lang, const WorkingProfile& profile,
                      const std::string& filePath);

}  // namespace tessera::cli
