#pragma once
// The user lighting modes of one on-board profile: an INI file per profile in the per-user
// folder ("UserDengColor_<p>.userd") holding ten named modes and which of them is current,
// seeded from the default file shipped in the program's Skins folder
// ("UserDengColor_3.userd"). Nothing is cached, so the file is always the truth: every write
// changes one key, every read reads the file again. A caller reading many values reads the
// file once (read()) and asks the parsed contents, getting the same answers.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/lighting/Colour.h"
#include "core/platform/IniDocument.h"

namespace tessera {

struct PathTable;

inline constexpr int kUserModeCount = 10;
// The longest mode name the file gives back whole, in characters: the panel's list and the
// command line refuse longer ones up front.
inline constexpr std::size_t kMaxUserModeNameChars = 259;

struct UserModeSettings {
    int tool = 0;  // 0 paint colour, 1 base colour; other values paint nothing
    Colour baseColour = 0;
    Colour paintColour = 0;
};

struct KeyColourEntry {
    Colour colour = 0;
    bool followsBase = false;  // the key's base-colour flag
};

class UserModeFile {
  public:
    explicit UserModeFile(std::string path) : path_(std::move(path)) {}
    static UserModeFile ofProfile(const PathTable& paths, int profile);
    static std::string defaultFilePath(const PathTable& paths);

    const std::string& path() const { return path_; }
    // The file as it is now, parsed once, for the static readers below.
    IniDocument read() const { return IniDocument::load(path_); }

    // "PRESENTMODE"/"mode"; 0 when missing, not a number or outside 0..9.
    int presentMode() const { return presentMode(read()); }
    static int presentMode(const IniDocument& contents);
    bool setPresentMode(int mode);
    // "MODENAME"/0..9, "0" when missing.
    std::array<std::string, kUserModeCount> names() const { return names(read()); }
    static std::array<std::string, kUserModeCount> names(const IniDocument& contents);
    // False, and nothing written, for a text holding a line break (the INI layer refuses it).
    bool setName(int mode, std::string_view text);
    // "tool", "jcolor" and "color" of section "Mode<n>".
    UserModeSettings settings(int mode) const { return settings(read(), mode); }
    static UserModeSettings settings(const IniDocument& contents, int mode);
    bool saveSettings(int mode, const UserModeSettings& settings);
    // The key at `slot` of section "Mode<n>", "255,0,0,1" when missing.
    KeyColourEntry keyColour(int mode, int slot) const { return keyColour(read(), mode, slot); }
    static KeyColourEntry keyColour(const IniDocument& contents, int mode, int slot);
    bool saveKeyColour(int mode, int slot, Colour colour, bool followsBase);

  private:
    std::string path_;
};

// "r,g,b": numbers missing from the text count as 0, each number is held to 0..255.
Colour parseColourText(std::string_view text);
std::string colourText(Colour colour);

// At the first start (the per-user folder does not exist yet): creates the folder and copies
// the default file into the three profiles' files. Nothing happens when the folder exists.
// False when something could not be written.
bool seedUserModeFiles(const PathTable& paths);
// Replaces the profile's file by a byte-for-byte copy of the default file (an empty file when
// the default is missing).
bool copyDefaultUserModeFile(const PathTable& paths, int profile);

}  // namespace tessera
