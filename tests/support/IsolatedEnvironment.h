#pragma once
// Points every per-user folder and the device library's settings at a temporary folder, so
// that a test never touches the real user's files and tests never collide. Restores the
// previous environment when it goes away. Create it before loading libnexlink.so or starting
// vkbd (both read the environment when they start).
//
//   tessera::test::IsolatedEnvironment env;      // owns a TempDir
//   env.root()                 the temporary folder
//   XDG_RUNTIME_DIR  = root/run (0700)     XDG_DATA_HOME   = root/data
//   XDG_CONFIG_HOME  = root/config         XDG_STATE_HOME  = root/state
//   HOME             = root/home
//   NEXLINK_SIM_SOCKET = root/run/nexlink/vkbd.sock  (env.socketPath())
//   NEXLINK_BACKEND  = sim   (no real keyboard can disturb a test); TESSERA_TEST_BACKEND
//                            overrides it (hidraw, with the hidapi double preloaded)

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

namespace tessera::test {

class IsolatedEnvironment {
  public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

    const TempDir& dir() const { return dir_; }
    const std::string& root() const { return dir_.path(); }
    std::string socketPath() const { return dir_.file("run/nexlink/vkbd.sock"); }
    std::string dataHome() const { return dir_.file("data"); }
    std::string configHome() const { return dir_.file("config"); }
    std::string stateHome() const { return dir_.file("state"); }
    std::string runtimeDir() const { return dir_.file("run"); }

    // Sets (or with nullopt unsets) one more variable; restored like the others.
    void set(const std::string& name, const std::optional<std::string>& value);

  private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tessera::test
