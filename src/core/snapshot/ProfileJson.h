#pragma once
// A profile file as JSON, both ways: what `show --json` prints and `import` reads back. The
// format is described in docs/profile-json.md; export then import gives the same profile.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessera {

class LanguageTables;
class WorkingProfile;

nlohmann::ordered_json profileToJson(const LanguageTables& lang, const WorkingProfile& profile,
                                     const std::string& filePath);

// Replaces `profile` with the profile the JSON text describes. On any problem returns false
// with `error` naming the place ("/macros/3/actions/12/delayMs: ...") and leaves `profile`
// in an unspecified state: the caller writes nothing.
bool profileFromJson(std::string_view text, WorkingProfile& profile, std::string& error);
// The same for a document already parsed, found at `place` of a larger one ("/profile"):
// errors name their place within it.
bool profileFromJson(const nlohmann::ordered_json& document, const std::string& place,
                     WorkingProfile& profile, std::string& error);

}  // namespace tessera
