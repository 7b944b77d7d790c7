#pragma once
// The helpers that tell the program the application in front on desktops that offer clients
// no such protocol: a KWin script (Plasma) and a GNOME Shell extension. They ship with the
// program; installing one copies its folder into the user's own folder for such helpers,
// where the desktop finds it, and names the command that enables it. Nothing is run.

#include <QString>
#include <vector>

namespace tessera {

struct DesktopHelper {
    QString name;           // "KWin script", "GNOME Shell extension"
    QString source;         // the shipped folder
    QString target;         // the user's copy
    QString enableCommand;  // what the user runs (or does) to enable it
};

class DesktopHelperInstaller {
  public:
    // The helpers for the desktop named in XDG_CURRENT_DESKTOP-style `desktop` (both when it
    // is neither Plasma nor GNOME). `programFolder` ends with '/': the shipped folders lie
    // in <prefix>/share beside <prefix>/lib/tessera, or in its DesktopHelpers folder (the
    // build tree). `dataHome` is the user's data folder.
    static std::vector<DesktopHelper> helpersFor(const QString& desktop,
                                                 const QString& programFolder,
                                                 const QString& dataHome);
    // Copies the helper's folder over the user's copy; empty, or the reason it failed.
    static QString install(const DesktopHelper& helper);
};

}  // namespace tessera
