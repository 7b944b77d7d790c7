/*
 * Names the settings values of the profile manager's list and stores the list: one full file path
 * for each row, then the row count.
 */
#include "core/profiles/ProfileList.h"

#include <cstdio>

#include "core/platform/Registry.h"

namespace tessera {

std::string ProfileListRow::filePath() const {
    std::string path = folder;
    // A separator is added only when the folder is not empty and does not already end in one.
    // Folder "p" with name "x" gives "p/x.tpf"; an empty folder gives "x.tpf".
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name + ".tpf";
}

std::string profileListValueName(std::size_t number) {
    char digits[24];
    // Example: 7 gives "PROFILE07" and 123 gives "PROFILE123".
    std::snprintf(digits, sizeof digits, "%02zu", number);
    return std::string("PROFILE") + digits;
}

bool writeProfileList(AppSettings& settings, std::span<const ProfileListRow> rows) {
    bool ok = true;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // setString comes before `&& ok`, so it still runs for every row after an earlier failure.
        ok =
            settings.setString(kProfilesSection, profileListValueName(r + 1), rows[r].filePath()) &&
            ok;
    }
    return settings.setString(kProfilesSection, profileListValueName(0),
                              std::to_string(rows.size())) &&
           ok;
}

}  // namespace tessera
