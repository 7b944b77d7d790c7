#include "cli/bus/ProgramBus.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace tessera::cli {

namespace {

// Commands that never touch the keyboard run here.
bool runsHere(const std::string& command) {
    for (const char* name : {"check", "new", "show", "import", "monitor"}) {
        if (command == name) return true;
    }
    return false;
}

// Whether this session has a bus to ask, without the cost of trying to connect to none.
bool sessionBusKnown() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && std::filesystem::exists(std::string(runtime) + "/bus", error);
}

// The words for the program. It has its own working folder: a FILE argument goes as a whole
// path, and `file` keeps both forms so that the answer names the file as the user did.
struct FileArgument {
    std::string given;
    std::string whole;
};

std::vector<std::string> wordsForProgram(int argc, const char* const* argv, const CLI::App& command,
                                         FileArgument& file) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const CLI::Option* option = command.get_option_no_throw("FILE");
    if (!option || option->count() == 0) return words;
    const std::string path = option->as<std::string>();
    std::error_code error;
    const std::string whole = std::filesystem::absolute(path, error).string();
    if (error || whole == path) return words;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (*it == path) {
            *it = whole;
            file = {path, whole};
            break;
        }
    }
    return words;
}

std::string namingFileAsGiven(std::string text, const FileArgument& file) {
    if (file.whole.empty()) return text;
    for (std::size_t at = text.find(file.whole); at != std::string::npos;
         at = text.find(file.whole, at + file.given.size())) {
        text.replace(at, file.whole.size(), file.given);
    }
    return text;
}

}  // namespace

std::optional<QDBusConnection> connectSessionBus() {
    // Checked before any connection object exists: making one starts the toolkit's bus
    // thread, which a run without a bus does not need and which can still be ending as the
    // process exits.
    if (!sessionBusKnown()) return std::nullopt;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "tessera-cli";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

CliHooks programBusHooks(std::ostream& out, std::ostream& err) {
    CliHooks hooks;
    hooks.forward = [&out, &err](int argc, const char* const* argv,
                                 const CLI::App& command) -> std::optional<int> {
        if (runsHere(command.get_name())) return std::nullopt;
        std::optional<QDBusConnection> session = connectSessionBus();
        if (!session) return std::nullopt;
        // Only a program that runs already: asking by name would start one.
        const QString name = QString::fromLatin1(bus::kName);
        if (!session->interface()->isServiceRegistered(name).value()) return std::nullopt;

        QStringList words;
        FileArgument file;
        for (const std::string& word : wordsForProgram(argc, argv, command, file)) {
            words << QString::fromStdString(word);
        }
        QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(bus::kPath),
                                                           QString::fromLatin1(bus::kInterface),
                                                           QStringLiteral("RunCommand"));
        call << words;
        // A restore on a slow keyboard takes its time; the program answers every call.
        constexpr int kAnswerMs = 10 * 60 * 1000;
        const QDBusMessage reply = session->call(call, QDBus::Block, kAnswerMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // It ended before it took the command: the tool does the work itself.
            if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")) {
                return std::nullopt;
            }
            err << "tessera-cli: the running program did not carry out the command: "
                << reply.errorMessage().toStdString() << '\n';
            return kExitFailed;
        }
        const QList<QVariant> answer = reply.arguments();
        if (answer.size() != 3) {
            err << "tessera-cli: the running program gave an answer this tool does not know\n";
            return kExitFailed;
        }
        out << namingFileAsGiven(answer[1].toString().toStdString(), file) << std::flush;
        err << namingFileAsGiven(answer[2].toString().toStdString(), file) << std::flush;
        return answer[0].toInt();
    };
    return hooks;
}

}  // namespace tessera::cli
