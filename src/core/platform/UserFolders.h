#pragma once
// The per-user folders of the freedesktop base-directory rules. An environment value is
// used only when it is an absolute path; otherwise the documented default under the home
// folder applies. Every folder returned ends with '/'.

#include <string>

namespace tessera {

struct UserFolders {
    // $HOME, or the password database's home folder when HOME is unset.
    static std::string home();
    // $XDG_DATA_HOME, default ~/.local/share/
    static std::string dataHome();
    // $XDG_CONFIG_HOME, default ~/.config/
    static std::string configHome();
    // $XDG_STATE_HOME, default ~/.local/state/
    static std::string stateHome();
    // $XDG_RUNTIME_DIR; empty when it is not set.
    static std::string runtimeDir();
    // The program's per-user folder: dataHome() + "TZ740LUX-MK/".
    static std::string programData();
};

}  // namespace tessera
