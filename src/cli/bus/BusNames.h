#pragma once
// Where the running program is on the session bus (docs/dbus.md): shared by the program's
// service and tessera-cli.

namespace tessera::bus {

inline constexpr const char* kName = "org.tessera.Tessera1";
inline constexpr const char* kPath = "/org/tessera/Tessera1";
inline constexpr const char* kInterface = "org.tessera.Tessera1.Keyboard";
inline constexpr const char* kErrorPrefix = "org.tessera.Tessera1.Error.";

}  // namespace tessera::bus
