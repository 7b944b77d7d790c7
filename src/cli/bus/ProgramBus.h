#pragma once
// tessera-cli's side of the session bus: while the program runs for this session, the tool
// hands it each command that needs the keyboard (its D-Bus method RunCommand) and prints
// what the program's run of it printed, so output and exit status are those of a run here.
// Without the program (or with --direct) the tool opens the keyboard itself.

#include <QDBusConnection>
#include <iosfwd>
#include <optional>

#include "cli/CliHooks.h"
#include "cli/bus/BusNames.h"

namespace tessera::cli {

// The hooks that forward commands to the running program, printing on `out` and `err`.
CliHooks programBusHooks(std::ostream& out, std::ostream& err);

// The session bus, connected; nothing when this session has none. Creates the toolkit's
// application object the bus needs.
std::optional<QDBusConnection> connectSessionBus();

}  // namespace tessera::cli
