// tessera-cli monitor [--json]: the running program's signals until interrupted.

#include "cli/bus/BusMonitor.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDBusConnection>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/bus/ProgramBus.h"

namespace tessera::cli {

// Called by Qt for each connected signal, with one line per signal in text or JSON form.
void BusMonitor::print(const QDBusMessage& signal) {
    const std::string name = signal.member().toStdString();
    const QList<QVariant> arguments = signal.arguments();
    // Each of the interface's signals has no argument or one profile number.
    const bool hasProfile = !arguments.isEmpty();
    // The 0 is never printed: every output path checks hasProfile first.
    const int profile = hasProfile ? arguments.front().toInt() : 0;
    if (json_) {
        nlohmann::ordered_json line = {{"signal", name}};
        if (hasProfile) line["profile"] = profile;
        // std::endl flushes each line, so a script reading through a pipe sees each signal as it
        // arrives.
        out_ << line.dump() << std::endl;
    } else {
        out_ << name;
        if (hasProfile) out_ << ' ' << profile;
        out_ << std::endl;
    }
}

namespace {

CommandRunner defineMonitor(CLI::App& command) {
    auto json = std::make_shared<bool>(false);
    command.add_flag("--json", *json, "print each signal as one JSON object");
    return [json](CliContext& context) {
        std::optional<QDBusConnection> session = connectSessionBus();
        // With no session bus there is nothing to listen to, so the command fails instead of
        // waiting forever.
        if (!session) {
            return context.failure("no session bus: the program's signals go over it");
        }
        BusMonitor monitor(context.out, *json);
        // Each named signal is connected on its own; the first one that fails ends the command
        // with the bus's error.
        for (const char* signal : {"KeyboardAdded", "KeyboardRemoved", "ActiveProfileChanged",
                                   "LightingChanged", "AssignmentsChanged"}) {
            if (!session->connect(QString::fromLatin1(bus::kName), QString::fromLatin1(bus::kPath),
                                  QString::fromLatin1(bus::kInterface), QString::fromLatin1(signal),
                                  &monitor, SLOT(print(QDBusMessage)))) {
                return context.failure("cannot listen to the program's signals: " +
                                       session->lastError().message().toStdString());
            }
        }
        // Said once it listens, so that a script knows that a signal from now on is printed.
        context.err << "tessera-cli: listening to the program's signals; Ctrl+C ends\n"
                    << std::flush;
        // The Qt event loop delivers the signals and blocks until the application quits; only
        // after that does the command report success.
        QCoreApplication::exec();
        return kExitOk;
    };
}

// A static registration object adds the monitor command when the program starts.
const CliRegistration monitor{
    {"monitor", "print the running program's signals, one line each, until interrupted",
     defineMonitor}};

}  // namespace

}  // namespace tessera::cli
