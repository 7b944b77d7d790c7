#include "core/platform/PathTable.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/platform/UserFolders.h"

namespace tessera {

namespace {

// The kernel marks an executable replaced while running; the folder is still right.
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string readExecutableLink() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            if (path.ends_with(kDeletedSuffix)) path.resize(path.size() - kDeletedSuffix.size());
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

PathTable PathTable::forThisProcess() {
    return forExecutable(readExecutableLink());
}

// Paths are kept whole: a Linux path may be far longer than the 260 characters a
// Windows path buffer holds, and a cut path would name another file.
PathTable PathTable::forExecutable(const std::string& exePath) {
    std::string full = exePath;
    if (!full.empty() && full.front() != '/') {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(full, error);
        if (!error) full = absolute.lexically_normal().string();
    }
    PathTable paths;
    const auto slash = full.rfind('/');
    paths.exeFolder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    paths.exeName = slash == std::string::npos ? full : full.substr(slash + 1);
    paths.helpFolder = paths.exeFolder + "Help/";
    paths.skinFolder = paths.exeFolder + "Skins/";
    paths.mainIni = paths.skinFolder + "Main.ini";
    paths.userColourDefault = paths.skinFolder + "UserDengColor_";
    paths.profileIni = paths.skinFolder + "Profile.ini";
    paths.profileFolder = paths.skinFolder;
    paths.compositeIni = paths.skinFolder + "Composite.ini";
    paths.compositeFolder = paths.skinFolder;
    paths.companionExe = paths.exeFolder + "keyward";
    paths.deviceLibrary = paths.exeFolder + "libnexlink.so";
    paths.userFolder = UserFolders::programData();
    paths.userIni = paths.userFolder + "wskb.ini";
    paths.userColourPrefix = paths.userFolder + "UserDengColor_";
    return paths;
}

}  // namespace tessera
