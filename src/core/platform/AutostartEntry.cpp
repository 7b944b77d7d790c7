#include "core/platform/AutostartEntry.h"

#include <cerrno>
#include <cstdio>

#include "core/platform/FileIo.h"
#include "core/platform/UserFolders.h"

namespace tessera {
namespace {

// An Exec argument: quoted when it holds a reserved character, with ", `, $ and \ escaped
// inside the quotes; then every backslash doubled once more, because the key's value is
// itself a string with escapes.
std::string execArgument(const std::string& arg) {
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted = arg;
    if (arg.find_first_of(reserved) != std::string::npos || arg.empty()) {
        quoted = "\"";
        for (const char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    std::string escaped;
    for (const char c : quoted) {
        escaped += c;
        if (c == '\\') escaped += '\\';
    }
    // A field code such as %f would be expanded by the session: keep '%' literal.
    std::string result;
    for (const char c : escaped) {
        result += c;
        if (c == '%') result += '%';
    }
    return result;
}

}  // namespace

AutostartEntry::AutostartEntry()
    : path_(UserFolders::configHome() + "autostart/" + kDesktopId + ".desktop") {}

bool AutostartEntry::enabled() const {
    return fileExists(path_);
}

bool AutostartEntry::enable(const std::string& program) const {
    return makeParentFolders(path_) && writeFileAtomically(path_, text(program));
}

bool AutostartEntry::disable() const {
    return std::remove(path_.c_str()) == 0 || errno == ENOENT;
}

std::string AutostartEntry::text(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tessera\n"
           "Comment=Waits in the tray for the TZ740LUX-MK keyboard\n"
           "Exec=" +
           execArgument(program) +
           " /Start\n"
           "Icon=" +
           std::string(kDesktopId) +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace tessera
