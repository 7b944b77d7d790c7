/*
 * Runs one `vkbd ctl` command and returns the first result byte as the exit code. It connects to
 * the Unix socket and sends the arguments as one Control frame. It then waits for the
 * ControlResult frame and copies its text to stdout or stderr.
 */
#include "vkbd/ControlClient.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "nexlink/SimWire.h"

namespace tessera::vkbd {

int runControlClient(const std::string& socketPath, const std::vector<std::string>& args) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path as long as sun_path is refused.
    if (socketPath.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "vkbd: the socket path %s is too long\n", socketPath.c_str());
        return 1;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::fprintf(stderr, "vkbd: no vkbd is running at %s\n", socketPath.c_str());
        if (fd >= 0) close(fd);
        return 1;
    }
    std::vector<std::uint8_t> payload;
    for (const std::string& arg : args) {
        payload.insert(payload.end(), arg.begin(), arg.end());
        // Each argument is followed by a NUL, so "set" and "1" become set, NUL, 1, NUL.
        payload.push_back(0);
    }
    const auto frame =
        simwire::encodeFrame(simwire::FrameType::Control, payload.data(), payload.size());
    // With MSG_NOSIGNAL, a peer that has gone away makes the send fail instead of raising SIGPIPE.
    // A partial send also counts as failure.
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
        std::fprintf(stderr, "vkbd: cannot send the command: %s\n", std::strerror(errno));
        close(fd);
        return 1;
    }

    simwire::FrameReader reader;
    simwire::FrameType type{};
    std::vector<std::uint8_t> result;
    std::uint8_t buffer[65536];
    while (true) {
        // Whole frames already buffered are handled before waiting again. Any other frame, or a
        // ControlResult without its exit code byte, is skipped.
        if (reader.next(type, result)) {
            if (type == simwire::FrameType::ControlResult && !result.empty()) break;
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        // Each wait for more bytes gives up after ten seconds without data.
        if (poll(&p, 1, 10000) <= 0) {
            std::fprintf(stderr, "vkbd: no answer from %s\n", socketPath.c_str());
            close(fd);
            return 1;
        }
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            std::fprintf(stderr, "vkbd: the connection to %s closed without an answer\n",
                         socketPath.c_str());
            close(fd);
            return 1;
        }
        reader.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    // The result is non-empty here, since the loop breaks only on that. Byte 0 is the exit code
    // and the rest is the text, which goes to stderr when the code is nonzero.
    const int code = result[0];
    std::FILE* out = code == 0 ? stdout : stderr;
    std::fwrite(result.data() + 1, 1, result.size() - 1, out);
    std::fflush(out);
    return code;
}

}  // namespace tessera::vkbd
