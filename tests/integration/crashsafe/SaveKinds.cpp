/*
 * Maps each SaveKind to a command-line name and to the file it lands in, and writes two different
 * versions of that file through the same save functions the program uses. kKindNames is the one
 * table behind allSaveKinds, nameOf and saveKindFromName. prepareSave seeds the folder and saves
 * version 0. saveVersion can then be called over and over with 0 or 1, as the save loop does. All
 * paths come from pathsIn, so every kind writes inside the given folder.
 */
#include "SaveKinds.h"

#include <array>
#include <memory>

#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/LightingPanelSwitch.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/FileIo.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfile.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera::test {
namespace {

struct KindName {
    SaveKind kind;
    std::string_view name;
};
// Array order fixes the order of allSaveKinds; names are what save_loop accepts on its command
// line.
constexpr std::array<KindName, 6> kKindNames{{
    {SaveKind::ProfileCache, "profile-cache"},
    {SaveKind::Backup, "backup"},
    {SaveKind::UserMode, "user-mode"},
    {SaveKind::Settings, "settings"},
    {SaveKind::Registry, "registry"},
    {SaveKind::LightingIni, "wskb-ini"},
}};

// Every path is folder plus a name, so folder must end with '/'.
PathTable pathsIn(const std::string& folder) {
    PathTable paths;
    paths.exeFolder = folder;
    paths.userFolder = folder;
    paths.userIni = folder + "wskb.ini";
    paths.userColourPrefix = folder + "UserDengColor_";
    paths.userColourDefault = folder + "Default_";
    return paths;
}

// Version 1 carries three long macros, so that its file is large and a save takes long
// enough to be interrupted in the middle of its write.
WorkingProfile profileVersion(int version) {
    WorkingProfile profile;
    // Version 0 is an empty profile, so the two versions differ greatly in size.
    if (version == 0) return profile;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        MacroRecord macro;
        macro.name = u"Storm macro " + std::u16string(1, static_cast<char16_t>(u'0' + n));
        macro.number = n;
        // Each macro gets 2000 actions whose three values cycle with periods 50, 10 and 2.
        for (int i = 0; i < 2000; ++i) {
            macro.actions.push_back(MacroAction{static_cast<std::uint32_t>(i % 50),
                                                static_cast<KeyCode>(0x01E + i % 10),
                                                static_cast<std::uint16_t>(i % 2)});
        }
        profile.macros.push_back(std::move(macro));
    }
    return profile;
}

// Every question is answered with no, so a save never waits on input.
class SilentPrompter final : public Prompter {
  public:
    void showMessage(std::string_view) override {}
    void showText(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }
    bool askYesNoText(std::string_view) override { return false; }
};

// The backup goes through the profile logic's own entry, which needs the whole context; no
// keyboard is involved.
bool saveBackup(const std::string& folder, int version) {
    const PathTable paths = pathsIn(folder);
    Registry registry(folder + "registry.ini");
    const LanguageTables lang(folder, registry);
    KeyboardState keyboard;
    DeviceLink link(NexlinkApi{}, keyboard);
    WorkingProfileStore working;
    *working.lock() = profileVersion(version);
    SilentPrompter prompter;
    NoProfileWindows windows;
    ProfileContext context{link, working, paths, lang, prompter, windows};
    // The backup is written to the Backup kind's file, the same path savedFile returns.
    return backupWorkingProfile(context, savedFile(SaveKind::Backup, folder));
}

}  // namespace

const std::vector<SaveKind>& allSaveKinds() {
    // Built once, on first call, from kKindNames in table order.
    static const std::vector<SaveKind> kinds = [] {
        std::vector<SaveKind> list;
        for (const KindName& entry : kKindNames) list.push_back(entry.kind);
        return list;
    }();
    return kinds;
}

std::string_view nameOf(SaveKind kind) {
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind) return entry.name;
    // Returned for a kind the table does not list.
    return "?";
}

// On a miss, kind is left untouched and false is returned.
bool saveKindFromName(std::string_view name, SaveKind& kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.name == name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

std::string savedFile(SaveKind kind, const std::string& folder) {
    const PathTable paths = pathsIn(folder);
    switch (kind) {
        case SaveKind::ProfileCache:
            // The profile cache uses profile 0 and the user-mode file uses profile 1.
            return ProfileCachePath(paths, 0);
        case SaveKind::Backup:
            return folder + "backup.tpf";
        case SaveKind::UserMode:
            return UserModeFile::ofProfile(paths, 1).path();
        case SaveKind::Settings:
        // Settings and Registry share one file, so each kind's save must keep the other's values
        // intact.
        case SaveKind::Registry:
            return folder + "registry.ini";
        case SaveKind::LightingIni:
            return paths.userIni;
    }
    return {};
}

bool prepareSave(SaveKind kind, const std::string& folder, const std::string& programFolder) {
    if (kind == SaveKind::UserMode) {
        // The shipped default file, as at the first start.
        const auto shipped = readWholeFile(programFolder + "/Skins/UserDengColor_3.userd");
        // Fails when the shipped file is missing or the copy cannot be written.
        if (!shipped || !writeFileAtomically(savedFile(kind, folder), *shipped)) return false;
    }
    if (kind == SaveKind::Settings || kind == SaveKind::Registry) {
        // Both values live in one file with others around them.
        Registry registry(savedFile(kind, folder));
        AppSettings settings(registry);
        // Writes both kinds' values plus PROFILE00 in every case, so the file always holds values
        // around the one a save changes.
        if (!registry.writeDword(kAppKeyPath, "dwLanguageId", 0x0409) ||
            !settings.setString("PROFILES", "Flip", "0") ||
            !settings.setString("PROFILES", "PROFILE00", "Gaming"))
            return false;
    }
    // Every kind ends its preparation with a version 0 save, the same call the loop makes.
    return saveVersion(kind, folder, 0);
}

bool saveVersion(SaveKind kind, const std::string& folder, int version) {
    const std::string file = savedFile(kind, folder);
    switch (kind) {
        case SaveKind::ProfileCache: {
            WorkingProfile profile = profileVersion(version);
            return SaveWorkingProfile(profile, file);
        }
        case SaveKind::Backup:
            return saveBackup(folder, version);
        case SaveKind::UserMode:
            // The version picks the colour and the last argument, so the two saves differ in both.
            return UserModeFile(file).saveKeyColour(4, 17, version ? 0x00FF8000 : 0x000000FF,
                                                    version != 0);
        case SaveKind::Settings: {
            Registry registry(file);
            // Only "Flip" alternates between "1" and "0"; the other values stay as prepareSave
            // wrote them.
            return AppSettings(registry).setString("PROFILES", "Flip", version ? "1" : "0");
        }
        case SaveKind::Registry:
            // The two versions write two different dwLanguageId values.
            return Registry(file).writeDword(kAppKeyPath, "dwLanguageId",
                                             version ? 0x040C : 0x0409);
        case SaveKind::LightingIni:
            // Version 1 saves the panel switch as on, version 0 as off.
            return writePanelSwitch(file, version != 0);
    }
    // Reached only for a value that is not a listed kind.
    return false;
}

}  // namespace tessera::test
