// vkbd: the virtual TZ740LUX-MK. Starting it plugs the keyboard in, stopping it pulls it out.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "nexlink/SimWire.h"
#include "vkbd/ControlClient.h"
#include "vkbd/VkbdServer.h"

namespace {

// Printed on `--help` or `-h` to stdout with exit 0, and after every option error to stderr
// through usage().
constexpr const char* kHelp =
    "usage: vkbd [--state FILE] [--trace FILE] [--socket PATH] [--latency-ms N] [--daemon]\n"
    "       vkbd ctl [--socket PATH] COMMAND ...   (vkbd ctl help lists the commands)\n";

// Prefers XDG_STATE_HOME when it is set and not empty, so XDG_STATE_HOME=/s gives
// /s/tessera/vkbd.state. Otherwise it uses HOME, and without HOME the path is relative to the
// working directory.
std::string defaultStatePath() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::string(state) + "/tessera/vkbd.state";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/state/tessera/vkbd.state";
}

// Exit code 2 marks a usage error. The problem line is optional, and the help text always follows
// it.
int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "vkbd: %s\n", problem);
    std::fputs(kHelp, stderr);
    return 2;
}

// Detaches from the terminal; the parent leaves once the socket already listens.
void daemonize() {
    // Called only after start() succeeded, so a failed fork exits with 1 before any client is
    // served.
    const pid_t child = fork();
    if (child < 0) {
        std::perror("vkbd: fork");
        std::exit(1);
    }
    // The parent leaves with _Exit, which runs no atexit handlers and flushes no stdio buffers, so
    // output the child also holds is not written twice.
    if (child > 0) std::_Exit(0);
    setsid();
    // The three dup2 copies do not carry O_CLOEXEC. If /dev/null cannot be opened, the old
    // standard streams stay as they are.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Replies delayed by a set latency leave on time, not up to the default 50 µs late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string socketPath = tessera::simwire::defaultSocketPath();

    // Only a `--socket PATH` directly after `ctl` is taken, so `vkbd ctl --socket /tmp/s status`
    // sends {"status"}. A later `--socket` becomes part of the command.
    if (!args.empty() && args[0] == "ctl") {
        std::size_t i = 1;
        if (i + 1 < args.size() && args[i] == "--socket") {
            socketPath = args[i + 1];
            i += 2;
        }
        std::vector<std::string> command(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
        // A bare `vkbd ctl` is a usage error: the list goes to stderr with exit 2. An explicit
        // `help` prints the list to stdout with exit 0.
        if (command.empty() || command[0] == "help" || command[0] == "--help") {
            std::fputs(tessera::vkbd::VkbdServer::controlUsage(),
                       command.empty() ? stderr : stdout);
            return command.empty() ? 2 : 0;
        }
        return tessera::vkbd::runControlClient(socketPath, command);
    }

    tessera::vkbd::ServerOptions options;
    options.socketPath = socketPath;
    options.statePath = defaultStatePath();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances i past the value, so the loop's ++i moves on to the next option. A missing
        // value leaves the option unset and is reported by the caller.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--daemon") {
            options.daemon = true;
        } else if (arg == "--state") {
            if (!value(options.statePath)) return usage("--state needs a file");
        } else if (arg == "--trace") {
            if (!value(options.tracePath)) return usage("--trace needs a file");
        } else if (arg == "--socket") {
            if (!value(options.socketPath)) return usage("--socket needs a path");
        } else if (arg == "--latency-ms") {
            std::string text;
            char* end = nullptr;
            if (!value(text)) return usage("--latency-ms needs a number");
            const long ms = std::strtol(text.c_str(), &end, 10);
            // Refuses an empty value, trailing text such as "10ms", negatives and anything over
            // 600000 ms, which is ten minutes.
            if (text.empty() || *end != '\0' || ms < 0 || ms > 600000)
                return usage("--latency-ms takes 0..600000");
            options.latencyMs = static_cast<int>(ms);
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }

    tessera::vkbd::VkbdServer server(options);
    // A start() failure is reported while stderr is still the terminal.
    if (!server.start()) return 1;
    if (options.daemon) {
        daemonize();
    } else {
        std::printf("vkbd: listening on %s\n", options.socketPath.c_str());
        // Flushed because stdout to a pipe is fully buffered, and run() may block for a long time.
        std::fflush(stdout);
    }
    return server.run();
}
