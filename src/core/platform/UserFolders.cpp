/*
 * Builds per-user folder paths. Each XDG folder takes its environment variable when that is an
 * absolute path, and otherwise appends a fixed relative default to home(). home() falls back from
 * HOME to the password database and then to "/". withSlash gives every result a trailing '/', so
 * callers append names directly.
 */
#include "core/platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tessera {

namespace {

std::string withSlash(std::string folder) {
    // An empty string becomes "/" as well.
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

// An absolute path from the environment, or empty.
std::string absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // A relative value such as "cfg" is ignored exactly like an unset one.
    if (value == nullptr || value[0] != '/') return {};
    return withSlash(value);
}

std::string fromEnvOrHome(const char* name, const char* relativeDefault) {
    std::string folder = absoluteFromEnv(name);
    if (!folder.empty()) return folder;
    // home() already ends with '/', so the join gives for example "/home/u/.config/".
    return withSlash(UserFolders::home() + relativeDefault);
}

}  // namespace

std::string UserFolders::home() {
    const char* value = std::getenv("HOME");
    if (value != nullptr && value[0] == '/') return withSlash(value);
    // getpwuid_r writes the entry's strings into this fixed 16 KiB buffer. If they do not fit, the
    // call fails and the code falls through to "/".
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return withSlash(found->pw_dir);
    }
    return "/";
}

std::string UserFolders::dataHome() {
    return fromEnvOrHome("XDG_DATA_HOME", ".local/share");
}

std::string UserFolders::configHome() {
    return fromEnvOrHome("XDG_CONFIG_HOME", ".config");
}

std::string UserFolders::stateHome() {
    return fromEnvOrHome("XDG_STATE_HOME", ".local/state");
}

std::string UserFolders::runtimeDir() {
    // Unlike the other folders, there is no default here: the result is empty unless the variable
    // is set to an absolute path.
    return absoluteFromEnv("XDG_RUNTIME_DIR");
}

std::string UserFolders::programData() {
    return dataHome() + "TZ740LUX-MK/";
}

}  // namespace tessera
