#pragma once
// Every absolute path the program uses, built once from the real executable's folder
// (/proc/self/exe, never the working folder) and the per-user data folder.

#include <string>

namespace tessera {

struct PathTable {
    std::string exeFolder;          // ends with '/'
    std::string exeName;            // file name of the executable
    std::string helpFolder;         // exeFolder + "Help/"
    std::string mainIni;            // exeFolder + "Skins/Main.ini"
    std::string skinFolder;         // exeFolder + "Skins/"
    std::string userColourDefault;  // exeFolder + "Skins/UserDengColor_"
    std::string profileIni;         // exeFolder + "Skins/Profile.ini"
    std::string profileFolder;      // its folder
    std::string compositeIni;       // exeFolder + "Skins/Composite.ini"
    std::string compositeFolder;    // its folder
    std::string companionExe;       // exeFolder + "keyward"
    std::string deviceLibrary;      // exeFolder + "libnexlink.so"
    // Per-user: $XDG_DATA_HOME (default ~/.local/share) + "/TZ740LUX-MK/".
    std::string userFolder;        // ends with '/'
    std::string userIni;           // userFolder + "wskb.ini"
    std::string userColourPrefix;  // userFolder + "UserDengColor_"

    // From the running executable.
    static PathTable forThisProcess();
    // From a given program folder (tests, tools); exeName is taken from exePath.
    static PathTable forExecutable(const std::string& exePath);
};

}  // namespace tessera
