/*
 * Acts as a client of vkbd's Unix socket, standing in for one keyboard. start sets an inotify
 * watch on the socket's folder and makes one connect attempt that waits up to kHandshakeMs for the
 * presence frame. While disconnected, reconnects come from inotify events or from onWake every
 * kRetryMs. Received bytes go through a FrameReader: reply and consumer frames become input on the
 * matching collections, and presence frames set count_ to 0 or 1. Writes from callers' threads go
 * through sendFrame under writeMutex_, the lock that disconnect also takes.
 */
#include "SimBackend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessera::nexlink {
namespace {

// Also the poll timeout while disconnected, so retries happen at about this interval.
constexpr int kRetryMs = 500;
constexpr int kHandshakeMs = 1000;

}  // namespace

SimBackend::SimBackend(BackendSink& sink, UsbIds ids)
    : sink_(sink), ids_(ids), socketPath_(simwire::defaultSocketPath()) {}

// The collection carries the service's ids, so a selector must use those ids to reach the
// simulator.
bool SimBackend::isCollection(const NxSelector& selector, std::uint16_t usagePage,
                              std::uint16_t usage) const {
    return selectorMatches(selector, collectionOf(ids_, usagePage, usage));
}

SimBackend::~SimBackend() {
    stop();
}

void SimBackend::start() {
    // If inotify fails, inotifyFd_ stays -1; watchFolder then does nothing and only the retry
    // timer reconnects.
    inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watchFolder();
    tryConnect(true);
}

void SimBackend::stop() {
    disconnect();
    if (inotifyFd_ >= 0) close(inotifyFd_);
    inotifyFd_ = -1;
    watch_ = -1;
}

void SimBackend::watchFolder() {
    if (inotifyFd_ < 0 || watch_ >= 0) return;
    const auto slash = socketPath_.rfind('/');
    // A path without a slash watches the current folder; "/tmp/vkbd.sock" watches "/tmp".
    const std::string folder = slash == std::string::npos ? "." : socketPath_.substr(0, slash);
    // Create, rename-into and attribute changes in the folder all prompt a connect attempt. If the
    // folder is missing, watch_ stays -1 and onWake tries again.
    watch_ = inotify_add_watch(inotifyFd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB);
}

void SimBackend::tryConnect(bool waitForPresence) {
    // Stamped before any early return, so retry spacing counts from every attempt, even one that
    // cannot connect.
    lastAttempt_ = std::chrono::steady_clock::now();
    if (fd_ >= 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL; a path that does not fit never
    // connects.
    if (socketPath_.size() >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return;
    }
    // A vkbd that stops reading (stopped in a debugger) must not hang the program's writes.
    const timeval sendTimeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    {
        std::lock_guard lock(writeMutex_);
        fd_ = fd;
        // A fresh reader keeps leftover bytes from an earlier connection out of the new stream.
        reader_ = simwire::FrameReader{};
    }
    if (!sendFrame(simwire::FrameType::Hello, nullptr, 0)) {
        disconnect();
        return;
    }
    if (!waitForPresence) return;  // the presence frame arrives through the poll loop
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandshakeMs);
    sawPresence_ = false;
    // The wait ends on presence, on a disconnect inside readSocket (fd_ becomes -1), at the
    // deadline, or on a poll error.
    while (fd_ >= 0 && !sawPresence_) {
        // The time left is recomputed each pass, so frames that arrive before presence cannot
        // stretch the wait past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        readSocket();
    }
}

void SimBackend::disconnect() {
    std::lock_guard lock(writeMutex_);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool SimBackend::sendFrame(simwire::FrameType type, const std::uint8_t* data, std::size_t size) {
    const auto frame = simwire::encodeFrame(type, data, size);
    std::lock_guard lock(writeMutex_);
    if (fd_ < 0) return false;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Half a frame would garble the stream: end the connection; the poll thread
            // then sees EOF and reports the keyboard gone.
            if (sent > 0) shutdown(fd_, SHUT_RDWR);
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void SimBackend::addPollFds(std::vector<pollfd>& fds) {
    // fd_ may be -1; poll ignores negative fds. handlePollFds relies on this order: socket first,
    // inotify second.
    fds.push_back({fd_, POLLIN, 0});
    fds.push_back({inotifyFd_, POLLIN, 0});
}

void SimBackend::handlePollFds(const pollfd* fds, std::size_t count) {
    // Any revents, including hang-up or error, leads to a read, which then sees EOF or an error
    // and disconnects.
    if (count >= 1 && fds[0].fd >= 0 && fds[0].revents) readSocket();
    if (count >= 2 && fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
        alignas(inotify_event) char events[4096];
        // Events are drained without being inspected: any change in the folder is just a reason to
        // try connecting.
        while (read(inotifyFd_, events, sizeof(events)) > 0) {
        }
        if (fd_ < 0) tryConnect(false);
    }
}

int SimBackend::pollTimeoutMs() {
    return fd_ < 0 ? kRetryMs : -1;
}

void SimBackend::onWake() {
    if (fd_ >= 0) return;
    watchFolder();  // the folder may have appeared since
    // An inotify-driven attempt also stamps lastAttempt_, so the timer waits a full interval after
    // it.
    if (std::chrono::steady_clock::now() - lastAttempt_ >= std::chrono::milliseconds(kRetryMs))
        tryConnect(false);
}

void SimBackend::readSocket() {
    std::uint8_t buffer[8192];
    // Non-blocking, so a spurious readiness never stalls the poll thread.
    const ssize_t n = recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
    // Other errors fall through and are handled like EOF: the connection is dropped.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) reader_.append(buffer, static_cast<std::size_t>(n));
    simwire::FrameType type{};
    std::vector<std::uint8_t> payload;
    while (reader_.next(type, payload)) handleFrame(type, payload);
    if (n <= 0 || reader_.broken()) {
        // vkbd stopped (or broke the wire): the keyboard is gone.
        disconnect();
        // presenceChanged fires only if a keyboard was present.
        if (count_.exchange(0) != 0) sink_.presenceChanged();
    }
}

void SimBackend::handleFrame(simwire::FrameType type, const std::vector<std::uint8_t>& payload) {
    switch (type) {
        case simwire::FrameType::Reply:
            // Input arriving while no keyboard is present is dropped.
            if (count_.load() > 0)
                sink_.deliverInput(collectionOf(ids_, NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE),
                                   payload.data(), payload.size());
            break;
        case simwire::FrameType::Consumer:
            if (count_.load() > 0)
                sink_.deliverInput(collectionOf(ids_, NX_CONSUMER_USAGE_PAGE, NX_CONSUMER_USAGE),
                                   payload.data(), payload.size());
            break;
        case simwire::FrameType::Presence:
            sawPresence_ = true;
            // An empty payload changes nothing but still counts as seen. Any nonzero first byte
            // means present: {2} sets count_ to 1, and notifies only if it was 0.
            if (!payload.empty() && count_.exchange(payload[0] ? 1 : 0) != (payload[0] ? 1 : 0))
                sink_.presenceChanged();
            break;
        default:
            break;
    }
}

int SimBackend::countMatching(const NxSelector& selector) {
    if (count_.load() == 0) return 0;
    // A selector naming any of the three collections counts the one keyboard.
    return isCollection(selector, NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE) ||
                   isCollection(selector, NX_CONSUMER_USAGE_PAGE, NX_CONSUMER_USAGE) ||
                   isCollection(selector, NX_LED_USAGE_PAGE, NX_LED_USAGE)
               ? 1
               : 0;
}

int SimBackend::writeOutput(const NxSelector& selector, const std::uint8_t* data, std::size_t size,
                            bool) {
    if (count_.load() == 0) return 0;
    if (isCollection(selector, NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE)) {
        // Configuration reports are 64 bytes: shorter ones are padded, longer ones cut.
        std::uint8_t report[simwire::kReportBytes] = {};
        // Example: a 10-byte report is sent with 54 zero bytes after it; a 70-byte one loses its
        // last 6 bytes.
        std::memcpy(report, data, std::min(size, sizeof(report)));
        return sendFrame(simwire::FrameType::Report, report, sizeof(report)) ? 1 : 0;
    }
    if (isCollection(selector, NX_LED_USAGE_PAGE, NX_LED_USAGE))
        return sendFrame(simwire::FrameType::Led, data, size) ? 1 : 0;
    // The consumer collection only produces input, so writes to it, and to anything else, report
    // 0.
    return 0;
}

}  // namespace tessera::nexlink
