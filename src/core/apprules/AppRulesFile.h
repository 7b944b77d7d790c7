#pragma once
// The rules file, $XDG_CONFIG_HOME/tessera/app-rules.json:
//
//   {"rules": [{"application": "firefox", "title": "*YouTube*", "profile": 1, "mode": 3},
//              {"process": "game.exe", "profile": 2}],
//    "fallback": 0,          (null or absent: leave the profile as it is)
//    "paused": false}
//
// A file that cannot be read whole, is not such JSON, names a profile outside 0..2 or a mode
// outside 0..9, or is larger than any real rules file is refused with the reason; nothing
// of it is taken.

#include <optional>
#include <string>

#include "core/apprules/AppRules.h"

namespace tessera {

struct AppRulesLoad {
    std::optional<AppRuleSet> rules;  // empty when the file was refused
    std::string error;                // why, naming the file
};

class AppRulesFile {
  public:
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    // UserFolders::configHome() + "tessera/app-rules.json".
    static std::string defaultPath();

    // A missing file reads as no rules.
    static AppRulesLoad load(const std::string& path);
    // Creates the folder; saved crash-safely. False when it could not be written.
    static bool save(const std::string& path, const AppRuleSet& rules);
    // Renames a refused file to `path` + ".damaged" (replacing an older one), so that saving
    // new rules loses nothing; that name, or empty when it could not be renamed.
    static std::string setAside(const std::string& path);

    static std::string toJson(const AppRuleSet& rules);
    // The rules in `text`, or the reason they were refused (without the file's name). The
    // size limit is load()'s, checked before reading.
    static AppRulesLoad fromJson(const std::string& text);
};

}  // namespace tessera
