/*
 * Maps each profile to its own INI file of user lighting modes and reads or writes single keys in
 * it. Reads go through a parsed IniDocument, so several values can come from one load, while
 * writes go straight to the file one key at a time. Colours are stored as "r,g,b" text, and key
 * entries add a fourth number as the base flag. Seeding copies one default file into every
 * profile's file on the first start.
 */
#include "core/lighting/UserModeFile.h"

#include <sys/stat.h>
#include <algorithm>

#include "core/lighting/LightingRecord.h"
#include "core/platform/FileIo.h"
#include "core/platform/Ini.h"
#include "core/platform/PathTable.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {

constexpr std::string_view kPresentSection = "PRESENTMODE";
constexpr std::string_view kNameSection = "MODENAME";
// Used for a missing key entry; it parses as colour 255,0,0 with followsBase set.
constexpr std::string_view kDefaultKeyColour = "255,0,0,1";

std::string modeSection(int mode) {
    return "Mode" + std::to_string(mode);
}

// A missing key reads as "0", and text without a leading number also yields 0.
int readInt(const IniDocument& contents, std::string_view section, std::string_view key) {
    return parseLeadingInt(contents.read(section, key, "0")).value_or(0);
}

bool folderExists(const std::string& path) {
    struct stat info {};
    // True only when the path exists and is a directory; a plain file with that name counts as
    // missing.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

UserModeFile UserModeFile::ofProfile(const PathTable& paths, int profile) {
    return UserModeFile(paths.userColourPrefix + std::to_string(profile) + ".userd");
}

std::string UserModeFile::defaultFilePath(const PathTable& paths) {
    // The default file's number is fixed at 3, whatever profile it is later copied to.
    return paths.userColourDefault + std::to_string(3) + ".userd";
}

int UserModeFile::presentMode(const IniDocument& contents) {
    const int mode = readInt(contents, kPresentSection, "mode");
    // Values outside 0..9, such as 10 or -1, fall back to mode 0.
    return mode >= 0 && mode < kUserModeCount ? mode : 0;
}

bool UserModeFile::setPresentMode(int mode) {
    return iniWrite(path_, kPresentSection, "mode", std::to_string(mode));
}

std::array<std::string, kUserModeCount> UserModeFile::names(const IniDocument& contents) {
    std::array<std::string, kUserModeCount> result;
    for (int i = 0; i < kUserModeCount; ++i) {
        // Passes kMaxUserModeNameChars + 1 as the read limit; a missing name comes back as "0".
        result[i] = contents.read(kNameSection, std::to_string(i), "0", kMaxUserModeNameChars + 1);
    }
    return result;
}

bool UserModeFile::setName(int mode, std::string_view text) {
    return iniWrite(path_, kNameSection, std::to_string(mode), text);
}

UserModeSettings UserModeFile::settings(const IniDocument& contents, int mode) {
    const std::string section = modeSection(mode);
    UserModeSettings result;
    result.tool = readInt(contents, section, "tool");
    // A missing colour key falls back to "0,0,0", which parses as black.
    result.baseColour = parseColourText(contents.read(section, "jcolor", "0,0,0"));
    result.paintColour = parseColourText(contents.read(section, "color", "0,0,0"));
    return result;
}

bool UserModeFile::saveSettings(int mode, const UserModeSettings& settings) {
    const std::string section = modeSection(mode);
    // Every key is written even when one fails, so one bad write loses no more than itself.
    const bool tool = iniWrite(path_, section, "tool", std::to_string(settings.tool));
    const bool base = iniWrite(path_, section, "jcolor", colourText(settings.baseColour));
    const bool paint = iniWrite(path_, section, "color", colourText(settings.paintColour));
    return tool && base && paint;
}

KeyColourEntry UserModeFile::keyColour(const IniDocument& contents, int mode, int slot) {
    const std::string text =
        contents.read(modeSection(mode), std::to_string(slot), kDefaultKeyColour);
    // Reads four numbers from the same text whose first three parseColourText turns into the
    // colour. The fourth number is the base flag, and any nonzero value counts as set.
    const std::vector<int> numbers = parseNumberList(text, 4);
    return {parseColourText(text), numbers[3] != 0};
}

bool UserModeFile::saveKeyColour(int mode, int slot, Colour colour, bool followsBase) {
    // Writes "r,g,b,1" or "r,g,b,0", the same four-number form that keyColour reads back.
    return iniWrite(path_, modeSection(mode), std::to_string(slot),
                    colourText(colour) + (followsBase ? ",1" : ",0"));
}

Colour parseColourText(std::string_view text) {
    const std::vector<int> numbers = parseNumberList(text, 3);
    auto channel = [&numbers](std::size_t i) {
        // Each channel is clamped before narrowing, so 300 becomes 255 instead of wrapping to 44.
        return static_cast<std::uint8_t>(std::clamp(numbers[i], 0, 255));
    };
    return makeColour(channel(0), channel(1), channel(2));
}

std::string colourText(Colour colour) {
    return std::to_string(redOf(colour)) + "," + std::to_string(greenOf(colour)) + "," +
           std::to_string(blueOf(colour));
}

bool seedUserModeFiles(const PathTable& paths) {
    // An existing folder returns true without checking whether the profile files are there.
    if (folderExists(paths.userFolder)) return true;
    if (!makeFolders(paths.userFolder)) return false;
    bool ok = true;
    // The call comes before && ok, so every profile is still copied after an earlier failure.
    for (int p = 0; p < kProfileCount; ++p) ok = copyDefaultUserModeFile(paths, p) && ok;
    return ok;
}

bool copyDefaultUserModeFile(const PathTable& paths, int profile) {
    const std::vector<std::uint8_t> bytes =
        readWholeFile(UserModeFile::defaultFilePath(paths)).value_or(std::vector<std::uint8_t>{});
    return writeFileAtomically(UserModeFile::ofProfile(paths, profile).path(), bytes);
}

}  // namespace tessera
