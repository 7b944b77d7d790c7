#pragma once
// The profile manager's list of profile files as it is kept in the application settings
// (section "PROFILES"): "PROFILE00" the number of rows, "PROFILE01", "PROFILE02", ... the
// full path of each row's file. Written by the dialog's Apply, never read back.

#include <span>
#include <string>

namespace tessera {

class AppSettings;

inline constexpr const char* kProfilesSection = "PROFILES";

struct ProfileListRow {
    std::string folder;  // where the file lies
    std::string name;    // file name without ".tpf"

    // The folder, the name and ".tpf".
    std::string filePath() const;
};

// "PROFILE" and the number in two digits (more when it needs them).
std::string profileListValueName(std::size_t number);

// Writes every row (from PROFILE01), then PROFILE00. False when a value could not be stored.
bool writeProfileList(AppSettings& settings, std::span<const ProfileListRow> rows);

}  // namespace tessera
