/*
 * Runs vkbd as a child process for tests. It starts the child with stdout on a pipe, waits for its
 * listening line, sends it commands through separate `vkbd ctl` runs, and reads and parses its
 * trace file. It ends the child with a ctl stop or SIGKILL and reaps it within a deadline. pid_ is
 * set to -1 after every failed start and every wait for exit.
 */
#include "VkbdProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "nexlink/SimWire.h"

namespace tessera::test {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow the strings of args, so args must outlive the returned vector.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts argv with stdout (and stderr) on a new pipe; returns the pid, the read end in
// readFd. The child gets SIGTERM when the thread that started it ends, so that a test
// process that is killed leaves no vkbd behind.
pid_t spawnWithPipe(const std::vector<std::string>& args, int& readFd, bool stderrToo) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the exec'd program; the copies that dup2 makes on 1
    // and 2 do not carry the flag, so they survive exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    auto argv = argvOf(args);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child quits at once.
        if (getppid() != parent) _exit(127);
        dup2(fds[1], 1);
        if (stderrToo) dup2(fds[1], 2);
        // execv does no PATH search, so args[0] must be a full path.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so that reading reaches EOF once the child's copies close.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    readFd = fds[0];
    return pid;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads until EOF, retrying on EINTR; any other error ends the read with what has been
    // collected.
    while ((n = read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

bool parseHexBytes(const std::string& text, std::vector<std::uint8_t>& out) {
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        // Each field must be exactly two hex digits: "0a" gives 10, while "a" or "0g" fails the
        // whole text.
        if (pair.size() != 2 || *end != '\0') return false;
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

}  // namespace

CtlResult runProgram(const std::vector<std::string>& args) {
    CtlResult result;
    int fd = -1;
    const pid_t pid = spawnWithPipe(args, fd, true);
    if (pid < 0) {
        result.output = "cannot run " + args.front();
        return result;
    }
    // Output is read to EOF before waitpid, so a child that fills the pipe is never left blocked.
    result.output = readAll(fd);
    close(fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

VkbdProcess::VkbdProcess(const std::string& folder, VkbdOptions options)
    : folder_(folder), options_(std::move(options)) {
    // By default the state and trace files go inside the given folder.
    if (options_.statePath.empty()) options_.statePath = folder_ + "/vkbd.state";
    if (options_.tracePath.empty()) options_.tracePath = folder_ + "/vkbd.trace";
    if (options_.socketPath.empty()) options_.socketPath = simwire::defaultSocketPath();
    start();
}

VkbdProcess::~VkbdProcess() {
    if (running()) stop();
}

bool VkbdProcess::start() {
    if (running()) return true;
    startError_.clear();
    std::vector<std::string> args = {
        programFolder() + "/vkbd", "--socket", options_.socketPath, "--state",
        options_.statePath,        "--trace",  options_.tracePath};
    if (options_.latencyMs > 0) {
        args.push_back("--latency-ms");
        args.push_back(std::to_string(options_.latencyMs));
    }
    int fd = -1;
    pid_ = spawnWithPipe(args, fd, false);
    if (pid_ < 0) {
        startError_ = "cannot start " + args.front();
        return false;
    }
    // vkbd prints one line once its socket listens; nothing (EOF) when it fails to start.
    std::string line;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Reads until a newline arrives, or until EOF, a poll error or the end of the 10-second
    // budget, which is recomputed each round; the first line only has to contain "listening".
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (line.find("listening") == std::string::npos) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        startError_ = "vkbd did not start (see its message above)";
        return false;
    }
    return true;
}

CtlResult VkbdProcess::ctl(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {programFolder() + "/vkbd", "ctl", "--socket",
                                     options_.socketPath};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

std::vector<TraceLine> VkbdProcess::trace() const {
    std::vector<TraceLine> lines;
    std::ifstream in(options_.tracePath);
    std::string text;
    while (std::getline(in, text)) {
        if (text.size() < 2) continue;  // a line still being written
        TraceLine line;
        line.kind = text[0];
        line.text = text;
        const std::string rest = text.substr(2);
        switch (line.kind) {
            case '>':
            case '<':
            case 'L':
                // A byte line with any malformed field is dropped whole.
                if (!parseHexBytes(rest, line.bytes)) continue;
                break;
            // 'C' values are parsed as hex and 'P' values as decimal; lines of any other kind are
            // skipped.
            case 'C':
                line.value = static_cast<int>(std::strtol(rest.c_str(), nullptr, 16));
                break;
            case 'P':
                line.value = std::atoi(rest.c_str());
                break;
            default:
                continue;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void VkbdProcess::clearTrace() {
    // vkbd appends, so a truncated file simply starts again at the top.
    std::ofstream(options_.tracePath, std::ios::trunc);
}

bool VkbdProcess::waitForTrace(const std::function<bool(const std::vector<TraceLine>&)>& predicate,
                               std::chrono::milliseconds deadline) const {
    const auto until = Clock::now() + deadline;
    while (true) {
        // Rereads and reparses the whole trace file every 5 ms; the predicate runs before the time
        // check, so even a zero deadline checks once.
        if (predicate(trace())) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int VkbdProcess::waitForExit(std::chrono::milliseconds deadline) {
    const auto until = Clock::now() + deadline;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) break;
        // Past the deadline the child is killed and reaped with a blocking wait.
        if (Clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int VkbdProcess::stop() {
    if (!running()) return -1;
    // Asks vkbd to stop through its socket, then gives it 5 seconds before SIGKILL.
    ctl({"stop"});
    return waitForExit(std::chrono::seconds(5));
}

void VkbdProcess::kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    waitForExit(std::chrono::seconds(5));
}

}  // namespace tessera::test
