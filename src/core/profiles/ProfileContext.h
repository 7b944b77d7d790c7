#pragma once
// What the apply, profile-switch and backup logic works with: the keyboard, the working
// profile, the paths, the language, and the user and windows it reports to. One instance
// lives as long as the main window (or the command-line tool's command).

namespace tessera {

class DeviceLink;
class LanguageTables;
class Prompter;
class ProfileWindows;
class WorkingProfileStore;
struct PathTable;

struct ProfileContext {
    DeviceLink& link;  // its keyboard() holds ActiveProfileIndex, MacroCapacity, the default layer
    WorkingProfileStore& working;
    const PathTable& paths;
    const LanguageTables& lang;
    Prompter& prompter;
    ProfileWindows& windows;
};

}  // namespace tessera
