#pragma once
// A real vkbd (the virtual keyboard) started from the program folder for one test.
//
//   tessera::test::IsolatedEnvironment env;           // first: vkbd and the library read it
//   tessera::test::VkbdProcess vkbd(env.root());      // starts and waits until it listens
//   ASSERT_TRUE(vkbd.running()) << vkbd.startError();
//   vkbd.ctl({"unplug"});                             // {exitCode, output}
//   vkbd.waitForTrace([](const auto& lines) { ... }, std::chrono::seconds(5));
//   for (const TraceLine& line : vkbd.trace()) ...    // '>' request, '<' reply, ...
//   vkbd.stop();                                      // also done by the destructor
//
// The socket is the one the library will look for (NEXLINK_SIM_SOCKET, else the default
// under XDG_RUNTIME_DIR); the state file is <folder>/vkbd.state and the trace
// <folder>/vkbd.trace unless the options say otherwise. Restarting with the same folder
// keeps the state file, as a keyboard keeps its memory. vkbd is told to end (SIGTERM) when
// the thread that started it ends, so a test process that is killed leaves none behind:
// start it from the test's own thread.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tessera::test {

// One line of vkbd's trace.
struct TraceLine {
    char kind = 0;  // '>' request, '<' reply, 'L' LED status, 'C' consumer code, 'P' presence
    std::vector<std::uint8_t> bytes;  // '>', '<', 'L': the report's bytes
    int value = 0;                    // 'C': the consumer code; 'P': keyboards attached
    std::string text;                 // the whole line as written

    // For '>' and '<': the command byte (3) and the status byte (7); -1 when too short.
    int command() const { return bytes.size() > 3 ? bytes[3] : -1; }
    int status() const { return bytes.size() > 7 ? bytes[7] : -1; }
};

struct VkbdOptions {
    std::string statePath;   // default <folder>/vkbd.state
    std::string tracePath;   // default <folder>/vkbd.trace
    std::string socketPath;  // default: where the library looks (see above)
    int latencyMs = 0;
};

struct CtlResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

class VkbdProcess {
  public:
    explicit VkbdProcess(const std::string& folder, VkbdOptions options = {});
    ~VkbdProcess();
    VkbdProcess(const VkbdProcess&) = delete;
    VkbdProcess& operator=(const VkbdProcess&) = delete;

    bool running() const { return pid_ > 0; }
    // Why the last start failed (vkbd's own message), empty after a good start.
    const std::string& startError() const { return startError_; }
    pid_t pid() const { return pid_; }
    const std::string& socketPath() const { return options_.socketPath; }
    const std::string& statePath() const { return options_.statePath; }
    const std::string& tracePath() const { return options_.tracePath; }

    // Starts vkbd again after stop() or kill(), with the same files; true when it listens.
    bool start();
    // `vkbd ctl --socket <socket> args...`, run as its own process.
    CtlResult ctl(const std::vector<std::string>& args) const;
    CtlResult ctl(std::initializer_list<std::string> args) const {
        return ctl(std::vector<std::string>(args));
    }

    std::vector<TraceLine> trace() const;
    void clearTrace();
    // Waits until the predicate holds for the trace read afresh; false at the deadline.
    bool waitForTrace(const std::function<bool(const std::vector<TraceLine>&)>& predicate,
                      std::chrono::milliseconds deadline = std::chrono::seconds(5)) const;

    // `ctl stop`, then waits for the exit (killed after 5 s). Returns the exit status.
    int stop();
    // SIGKILL: the keyboard vanishes mid-whatever, as when vkbd crashes.
    void kill();

  private:
    int waitForExit(std::chrono::milliseconds deadline);

    std::string folder_;
    VkbdOptions options_;
    pid_t pid_ = -1;
    std::string startError_;
};

// Runs a program with arguments; returns its exit status (-1 when it could not run or was
// killed) and its standard output and error together.
CtlResult runProgram(const std::vector<std::string>& argv);

}  // namespace tessera::test
