/*
 * Sends a fixed 12-byte message over a Unix stream socket and waits for a 4-byte answer, with the
 * little-endian helpers for both layouts. Encoding and decoding are inverses, so a value of
 * 0x01020304 travels as bytes 04 03 02 01.
 */
#include "core/platform/InstanceMessage.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "core/platform/LittleEndian.h"

namespace tessera {

namespace {

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    return poll(&entry, 1, timeoutMs) == 1 && (entry.revents & events) != 0;
}

}  // namespace

std::array<std::uint8_t, kInstanceMessageBytes> encodeInstanceMessage(const InstanceMessage& m) {
    std::array<std::uint8_t, kInstanceMessageBytes> bytes{};
    le::put32(&bytes[0], m.message);
    le::put32(&bytes[4], m.wParam);
    le::put32(&bytes[8], m.lParam);
    return bytes;
}

InstanceMessage decodeInstanceMessage(
    const std::array<std::uint8_t, kInstanceMessageBytes>& bytes) {
    return {le::u32(&bytes[0]), le::u32(&bytes[4]), le::u32(&bytes[8])};
}

std::array<std::uint8_t, kInstanceAnswerBytes> encodeInstanceAnswer(std::uint32_t answer) {
    std::array<std::uint8_t, kInstanceAnswerBytes> bytes{};
    le::put32(bytes.data(), answer);
    return bytes;
}

bool sendInstanceMessage(const std::string& path, const InstanceMessage& message, int timeoutMs,
                         std::uint32_t* answer) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path as long as the array is refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const auto bytes = encodeInstanceMessage(message);
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE.
    ok = ok &&
         ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());

    std::array<std::uint8_t, kInstanceAnswerBytes> reply{};
    std::size_t received = 0;
    while (ok && received < reply.size()) {
        // The timeout applies to each wait, not to the whole exchange, so an answer arriving in
        // pieces may take longer in total.
        if (!waitFor(fd, POLLIN, timeoutMs)) {
            ok = false;
            break;
        }
        const ssize_t n = ::recv(fd, reply.data() + received, reply.size() - received, 0);
        // Zero means the peer closed before all four bytes came.
        if (n <= 0)
            ok = false;
        else
            received += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // answer is written only when the full reply arrived.
    if (ok && answer) *answer = le::u32(reply.data());
    return ok;
}

}  // namespace tessera
