/*
 * Points the per-user XDG folders, HOME and the device library's socket and backend variables into
 * a fresh temporary folder, and keeps each variable's earlier value in saved_ so the destructor
 * can put it back.
 */
#include "IsolatedEnvironment.h"

#include <cstdlib>

namespace tessera::test {

IsolatedEnvironment::IsolatedEnvironment() {
    set("XDG_RUNTIME_DIR", dir_.folder("run"));
    set("XDG_DATA_HOME", dir_.folder("data"));
    set("XDG_CONFIG_HOME", dir_.folder("config"));
    set("XDG_STATE_HOME", dir_.folder("state"));
    set("HOME", dir_.folder("home"));
    set("NEXLINK_SIM_SOCKET", socketPath());
    // The hidraw runs preload the hidapi double, so no real keyboard is reached there either.
    const char* backend = std::getenv("TESSERA_TEST_BACKEND");
    set("NEXLINK_BACKEND", std::string(backend && *backend ? backend : "sim"));
}

IsolatedEnvironment::~IsolatedEnvironment() {
    // Restores in reverse order, so a variable set twice ends with the value it had before the
    // first set, not the one saved by the second.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void IsolatedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

}  // namespace tessera::test
