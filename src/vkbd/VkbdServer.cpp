/*
 * Simulates the keyboard behind a Unix stream socket: start restores or creates the state file,
 * binds the socket and installs a signal pipe, and run then polls the listening socket, the signal
 * pipe and every client, waking early when a delayed reply falls due. Each client's bytes go
 * through its frame reader to handleFrame; reports pass the fault settings and the Firmware, and
 * replies go out to every client that sent Hello, while a control command's result goes only to
 * the client that sent it. Memory is saved after every commit, information change and control
 * command that alters it, and unplugging abandons any open frame and drops queued replies.
 */
#include "vkbd/VkbdServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/keys/FactoryDefaultLayer.h"
#include "core/platform/FileIo.h"

namespace tessera::vkbd {
namespace {

// Write end of the signal pipe for the handler; -1 while there is none.
int gSignalWriteFd = -1;

// Only writes one byte, so the poll loop wakes through the pipe; the pipe is non-blocking, so a
// full pipe makes the write fail instead of blocking the handler.
void onSignal(int) {
    const char byte = 1;
    if (gSignalWriteFd >= 0) {
        [[maybe_unused]] const ssize_t n = write(gSignalWriteFd, &byte, 1);
    }
}

// Every number of a control command is hexadecimal, "0x" optional, the way the dump and the
// trace write them: "info firmware 0102" is version 0x0102, "latency 64" 100 ms.
bool parseNumber(const std::string& text, unsigned long max, unsigned long& value) {
    // The first character must be a hex digit, because strtoul would otherwise accept leading
    // spaces and a minus sign; "0x" stays accepted since its first character is 0.
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    // Fails on overflow, on trailing characters and on a value above max.
    return errno == 0 && end && *end == '\0' && value <= max;
}

// Sixteen bytes a row after a four-digit hex offset: 42 bytes give rows 0000, 0010 and 0020, the
// last holding 10 bytes.
void hexLines(std::ostringstream& out, const std::uint8_t* data, std::size_t size) {
    char text[24];
    for (std::size_t row = 0; row < size; row += 16) {
        std::snprintf(text, sizeof(text), "  %04zx:", row);
        out << text;
        for (std::size_t i = row; i < std::min(size, row + 16); ++i) {
            std::snprintf(text, sizeof(text), " %02x", data[i]);
            out << text;
        }
        out << '\n';
    }
}

constexpr const char* kUsage =
    "usage: vkbd ctl COMMAND   (every number in hex, 0x optional)\n"
    "  status | plug | unplug | stop | consumer CODE (e.g. 02FF)\n"
    "  info firmware VERSION (e.g. 0105) | info capacity UNITS (x 128 bytes)\n"
    "  info effects N,N,... | info active PROFILE (0..2)\n"
    "  dump [info|params|layers|default|macro|colors|all]\n"
    "  drop N | late MS [N] | wrong-command N | status ff|fe N | latency MS | lose N\n"
    "  clear-faults            (lose N: the next N framed writes are answered but not stored)\n"
    "  at COMMAND N FAULT...   FAULT (a fault above, or unplug) starts at the N-th request of\n"
    "                          COMMAND from now (e.g. at a 3 status ff 3); clear-faults drops it\n"
    "  poke info|params|layers|macro|colors OFFSET HEXBYTES   damage committed memory\n";

}  // namespace

const char* VkbdServer::controlUsage() {
    return kUsage;
}

// Starts from factory memory; start replaces it when a state file exists.
VkbdServer::VkbdServer(ServerOptions options)
    : options_(std::move(options)), memory_(KeyboardMemory::factoryDefaults()), firmware_(memory_) {
    // The configured latency is the starting value of the latency fault, which clear-faults resets
    // to the default of Faults.
    faults_.latencyMs = options_.latencyMs;
}

VkbdServer::~VkbdServer() {
    for (auto& [id, client] : clients_) close(client.fd);
    // The socket file is only unlinked when this server got as far as listening on it.
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(options_.socketPath.c_str());
    }
    for (int fd : signalPipe_)
        if (fd >= 0) close(fd);
    gSignalWriteFd = -1;
}

bool VkbdServer::start() {
    std::string error;
    // An existing state file must load; a damaged one stops the start and is never overwritten,
    // while a missing one is created from factory memory.
    if (fileExists(options_.statePath)) {
        // load assigns into memory_ itself, so the Firmware's reference to memory_ stays valid.
        if (!memory_.load(options_.statePath, error)) {
            std::fprintf(stderr,
                         "vkbd: %s; move it away or pass another --state file, it is left "
                         "as it is\n",
                         error.c_str());
            return false;
        }
    } else if (!memory_.save(options_.statePath, error)) {
        std::fprintf(stderr, "vkbd: %s\n", error.c_str());
        return false;
    }
    if (!options_.tracePath.empty() && !trace_.open(options_.tracePath)) {
        std::fprintf(stderr, "vkbd: cannot open the trace file %s: %s\n",
                     options_.tracePath.c_str(), std::strerror(errno));
        return false;
    }

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path and its terminator, which the memcpy below copies too.
    if (options_.socketPath.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "vkbd: the socket path %s is too long\n", options_.socketPath.c_str());
        return false;
    }
    std::memcpy(address.sun_path, options_.socketPath.c_str(), options_.socketPath.size() + 1);
    const auto slash = options_.socketPath.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = options_.socketPath.substr(0, slash);
        if (!makeFolders(folder)) {
            std::fprintf(stderr, "vkbd: cannot create %s\n", folder.c_str());
            return false;
        }
    }

    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    // A socket file left by a vkbd that died is stale; one that answers belongs to a live one.
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Connecting succeeds only when a live server accepts on this path, in which case the path is
    // left untouched.
    if (connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        close(probe);
        std::fprintf(stderr, "vkbd: another vkbd is already serving %s\n",
                     options_.socketPath.c_str());
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    close(probe);
    // The connect failed, so any file at the path is stale and is removed so bind can create it
    // again.
    unlink(options_.socketPath.c_str());
    // With umask 0077 the socket file is created without group or other permissions; the old mask
    // is restored right after bind.
    const mode_t oldMask = umask(0077);
    const int bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(oldMask);
    // Up to 16 pending connections wait for accept.
    if (bound != 0 || listen(listenFd_, 16) != 0) {
        std::fprintf(stderr, "vkbd: cannot listen on %s: %s\n", options_.socketPath.c_str(),
                     std::strerror(errno));
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }

    // Both ends close on exec and do not block; the read end is polled as fds[1] in run.
    if (pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    gSignalWriteFd = signalPipe_[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a closed client must not kill the server; send also passes MSG_NOSIGNAL.
    std::signal(SIGPIPE, SIG_IGN);
    // The trace starts with the keyboard present, matching plugged_ at start.
    trace_.presence(1);
    return true;
}

int VkbdServer::run() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    // stopping_ is set by the stop control command; a signal ends the loop by breaking out
    // instead.
    while (!stopping_) {
        fds.clear();
        ids.clear();
        // The first two poll slots are fixed, the listener and the signal pipe, so client i sits
        // at fds[i + 2] and ids[i].
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({signalPipe_[0], POLLIN, 0});
        for (const auto& [id, client] : clients_) {
            fds.push_back({client.fd, POLLIN, 0});
            ids.push_back(id);
        }
        // Wait to the microsecond for the next delayed reply: rounding up to whole
        // milliseconds would add most of a millisecond to every report.
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        // With no delayed reply queued, ppoll waits without a timeout.
        if (!pending_.empty()) {
            const auto due =
                std::min_element(pending_.begin(), pending_.end(),
                                 [](const auto& a, const auto& b) { return a.due < b.due; })
                    ->due;
            // A reply already overdue gives a wait of 0, so ppoll returns at once.
            const auto wait = std::max<long long>(
                0, std::chrono::ceil<std::chrono::microseconds>(due - Clock::now()).count());
            // Splits whole microseconds into seconds and nanoseconds: 1500000 us gives 1 s and
            // 500000000 ns.
            timeout.tv_sec = static_cast<time_t>(wait / 1000000);
            timeout.tv_nsec = static_cast<long>((wait % 1000000) * 1000);
            timeoutPtr = &timeout;
        }
        const int ready = ppoll(fds.data(), fds.size(), timeoutPtr, nullptr);
        if (ready < 0 && errno != EINTR) {
            std::perror("vkbd: poll");
            return 1;
        }
        // Runs after every wake, including a timeout, so replies leave as soon as they are due.
        flushDueReplies();
        // A timeout or an interrupted poll has no ready descriptor to look at.
        if (ready <= 0) continue;
        // Any activity on the signal pipe ends the loop without reading the byte.
        if (fds[1].revents) break;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (fds[i + 2].revents && !readClient(ids[i])) closeClient(ids[i]);
            // A stop requested by one client's control command skips the remaining clients.
            if (stopping_) break;
        }
        // Accepted last, so a new client is only polled from the next round on.
        if (fds[0].revents & POLLIN) accept();
    }
    trace_.presence(0);
    return 0;
}

void VkbdServer::accept() {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // A client that stops reading must not stall the keyboard for everyone else.
    const timeval sendTimeout{1, 0};
    // The send timeout makes a blocking send fail after one second, and send then shuts the client
    // down.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    Client client;
    client.fd = fd;
    clients_.emplace(nextClientId_++, std::move(client));
}

bool VkbdServer::readClient(std::uint64_t id) {
    auto it = clients_.find(id);
    // An unknown id means the client is already gone; true keeps closeClient from being asked
    // again.
    if (it == clients_.end()) return true;
    std::uint8_t buffer[4096];
    const ssize_t n = recv(it->second.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    // Zero bytes means the peer closed, or a shutdown from send took effect, and the caller closes
    // the client.
    if (n == 0) return false;
    // A recv with nothing to read or interrupted keeps the client; any other error drops it.
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    it->second.reader.append(buffer, static_cast<std::size_t>(n));
    simwire::FrameType type{};
    std::vector<std::uint8_t> payload;
    while (true) {
        // The client is looked up afresh for every frame rather than keeping the iterator across
        // handleFrame.
        it = clients_.find(id);
        if (it == clients_.end() || !it->second.reader.next(type, payload)) break;
        handleFrame(id, type, payload);
        // After a stop the client is kept open and its remaining frames stay unread.
        if (stopping_) return true;
    }
    it = clients_.find(id);
    // A reader that found a malformed stream has the client closed.
    return it != clients_.end() && !it->second.reader.broken();
}

void VkbdServer::closeClient(std::uint64_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    close(it->second.fd);
    clients_.erase(it);
    // Replies queued for this client are dropped with it.
    std::erase_if(pending_, [id](const PendingReply& p) { return p.clientId == id; });
}

void VkbdServer::send(std::uint64_t id, simwire::FrameType type, const std::uint8_t* data,
                      std::size_t size) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    const auto frame = simwire::encodeFrame(type, data, size);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n =
            ::send(it->second.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        // An interrupted send is retried from the same position.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A client that does not take its frames is dropped; its reader sees EOF.
            shutdown(it->second.fd, SHUT_RDWR);
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

void VkbdServer::broadcast(simwire::FrameType type, const std::uint8_t* data, std::size_t size) {
    // Only clients that said Hello receive broadcasts; a control-only client never gets presence,
    // reply or consumer frames.
    std::vector<std::uint64_t> targets;
    for (const auto& [id, client] : clients_)
        if (client.library) targets.push_back(id);
    for (std::uint64_t id : targets) send(id, type, data, size);
}

void VkbdServer::handleFrame(std::uint64_t id, simwire::FrameType type,
                             const std::vector<std::uint8_t>& payload) {
    using simwire::FrameType;
    switch (type) {
        case FrameType::Hello: {
            // Hello marks the client as a library and answers it at once with the current
            // presence, 1 or 0.
            clients_[id].library = true;
            const std::uint8_t count = plugged_ ? 1 : 0;
            send(id, FrameType::Presence, &count, 1);
            break;
        }
        case FrameType::Report:
            handleReport(id, payload);
            break;
        case FrameType::Led:
            // LED frames are ignored while unplugged, just like reports.
            if (!plugged_) break;
            lastLed_ = payload;
            trace_.bytes('L', payload.data(), payload.size());
            break;
        case FrameType::Control: {
            std::vector<std::string> args;
            std::string current;
            for (std::uint8_t byte : payload) {
                // The payload is NUL-separated arguments; two NULs in a row give an empty
                // argument, and a last argument without a NUL is still kept.
                if (byte == 0) {
                    args.push_back(current);
                    current.clear();
                } else {
                    current += static_cast<char>(byte);
                }
            }
            if (!current.empty()) args.push_back(current);
            std::string output;
            const int code = control(args, output);
            std::vector<std::uint8_t> result;
            // The result frame starts with the exit code byte, 0 done, 1 unplugged or 2 bad use,
            // followed by the text.
            result.push_back(static_cast<std::uint8_t>(code));
            result.insert(result.end(), output.begin(), output.end());
            send(id, FrameType::ControlResult, result.data(), result.size());
            break;
        }
        default:
            break;  // frames of a newer peer are ignored
    }
}

void VkbdServer::handleReport(std::uint64_t id, const std::vector<std::uint8_t>& payload) {
    // A report is only handled while plugged and only when it is exactly 64 bytes; otherwise it
    // gets no reply.
    if (!plugged_ || payload.size() != kReportBytes) return;
    Report request;
    std::copy(payload.begin(), payload.end(), request.begin());
    trace_.bytes('>', request.data(), request.size());
    // remaining counts only requests whose command byte matches: with "at a 3 status ff 3" the
    // third request with command 0x0a applies "status ff 3", so that request's reply and the next
    // two carry status 0xFF.
    if (armed_ && request[3] == armed_->command && --armed_->remaining == 0) {
        const std::vector<std::string> fault = armed_->fault;
        armed_.reset();
        std::string ignored;
        // An unplug fault takes effect before the Firmware sees the request, so that request
        // changes nothing.
        if (fault[0] == "unplug") {
            setPlugged(false);  // this request is lost with the keyboard
            return;
        }
        // The fault was validated when it was armed, so its result is not looked at.
        controlFault(fault, ignored);
    }
    // lose counts only framed writes; reads and other commands neither lose data nor use up the
    // count.
    const bool lost = faults_.lose > 0 && Firmware::isFramedWrite(request[3]);
    if (lost) --faults_.lose;
    // With store false the Firmware acknowledges the write without storing it.
    const Firmware::Outcome outcome = firmware_.handle(request, !lost);
    // Memory is saved even when the reply is dropped below, so a commit lasts whatever the fault.
    if (outcome.committed || outcome.infoChanged) save();

    // drop acts after the Firmware, so a dropped request still changes state and only its reply is
    // lost.
    if (faults_.drop > 0) {
        --faults_.drop;
        return;
    }
    Report reply = outcome.reply;
    bool changed = false;
    if (faults_.wrongCommand > 0) {
        --faults_.wrongCommand;
        // Flipping bit 6 corrupts the echoed command: 0x0a becomes 0x4a.
        reply[3] = static_cast<std::uint8_t>(reply[3] ^ 0x40);
        changed = true;
    }
    if (faults_.statusCount > 0) {
        --faults_.statusCount;
        // Byte 7 of the reply takes the fault status, 0xFF or 0xFE.
        reply[7] = faults_.status;
        changed = true;
    }
    // The checksum covers bytes 3..63, so a reply changed at byte 3 or 7 needs a new one; an
    // unchanged reply keeps the Firmware's.
    if (changed) stampChecksum(reply);
    // The late fault adds to the base latency for its next lateCount replies: latency 64 with late
    // 32 1 delays one reply by 150 ms.
    int delayMs = faults_.latencyMs;
    if (faults_.lateCount > 0) {
        --faults_.lateCount;
        delayMs += faults_.lateMs;
    }
    // An undelayed reply is only sent directly when nothing is queued; otherwise it joins the
    // queue and the flush below sends it if it is already due.
    if (delayMs <= 0 && pending_.empty()) {
        sendReply(reply);
        return;
    }
    pending_.push_back({Clock::now() + std::chrono::milliseconds(delayMs), id, reply});
    flushDueReplies();
}

void VkbdServer::sendReply(const Report& reply) {
    trace_.bytes('<', reply.data(), reply.size());
    // An input report reaches every process that has the keyboard open, not only the one
    // whose request it answers.
    broadcast(simwire::FrameType::Reply, reply.data(), reply.size());
}

void VkbdServer::flushDueReplies() {
    if (pending_.empty()) return;
    const auto now = Clock::now();
    // Stable: replies due at the same time leave in the order their requests came.
    std::vector<PendingReply> due;
    std::vector<PendingReply> later;
    // The split keeps queue order within each list, which the stable sort below relies on for
    // equal due times.
    for (auto& p : pending_) (p.due <= now ? due : later).push_back(p);
    pending_ = std::move(later);
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.due < b.due; });
    for (const auto& p : due) sendReply(p.reply);
}

void VkbdServer::setPlugged(bool plugged) {
    // Repeating the current state sends no presence frame and changes nothing.
    if (plugged_ == plugged) return;
    plugged_ = plugged;
    if (!plugged) {
        // Unplugging loses the frame in progress and every reply still waiting to be sent.
        firmware_.abandonFrame();
        pending_.clear();
    }
    trace_.presence(plugged ? 1 : 0);
    const std::uint8_t count = plugged ? 1 : 0;
    broadcast(simwire::FrameType::Presence, &count, 1);
}

void VkbdServer::save() {
    std::string error;
    if (!memory_.save(options_.statePath, error)) std::fprintf(stderr, "vkbd: %s\n", error.c_str());
}

// Returns 0 when done, 1 when the keyboard is unplugged and 2 for bad use, with text for the
// client in output.
int VkbdServer::control(const std::vector<std::string>& args, std::string& output) {
    if (args.empty()) {
        output = kUsage;
        return 2;
    }
    const std::string& command = args[0];
    // "status" with one argument reports the state; with two more it falls through to controlFault
    // as the status fault.
    if (command == "status" && args.size() == 1) {
        output = status();
        return 0;
    }
    // Plugging or unplugging takes no further arguments; extra ones are ignored.
    if (command == "plug" || command == "unplug") {
        setPlugged(command == "plug");
        return 0;
    }
    if (command == "stop") {
        stopping_ = true;
        return 0;
    }
    // A consumer code is sent only to library clients, as two bytes, low byte first: 02FF goes out
    // as FF 02.
    if (command == "consumer" && args.size() == 2) {
        unsigned long code = 0;
        if (!parseNumber(args[1], 0xFFFF, code)) {
            output = "vkbd: the consumer code must be four hex digits, e.g. 02FF\n";
            return 2;
        }
        if (!plugged_) {
            output = "vkbd: the keyboard is unplugged\n";
            return 1;
        }
        trace_.consumer(static_cast<std::uint16_t>(code));
        const std::uint8_t report[2] = {static_cast<std::uint8_t>(code & 0xFF),
                                        static_cast<std::uint8_t>(code >> 8)};
        broadcast(simwire::FrameType::Consumer, report, sizeof(report));
        return 0;
    }
    if (command == "info") return controlInfo(args, output);
    if (command == "poke") return controlPoke(args, output);
    // With no argument the dump covers everything.
    if (command == "dump" && args.size() <= 2) {
        const std::string what = args.size() == 2 ? args[1] : "all";
        output = dump(what);
        if (output.empty()) {
            output = "vkbd: nothing called " + what + " to dump\n" + kUsage;
            return 2;
        }
        return 0;
    }
    // Anything left is tried as a fault command; -1 means it is not one.
    const int fault = controlFault(args, output);
    if (fault >= 0) return fault;
    output = "vkbd: unknown command " + command + "\n" + kUsage;
    return 2;
}

int VkbdServer::controlInfo(const std::vector<std::string>& args, std::string& output) {
    if (args.size() != 3) {
        output = kUsage;
        return 2;
    }
    const std::string& field = args[1];
    const std::string& value = args[2];
    unsigned long number = 0;
    // Each field needs its own valid value; a field with a bad value or any other field falls to
    // the usage error below.
    if (field == "firmware" && parseNumber(value, 0xFFFF, number)) {
        memory_.setFirmware(static_cast<std::uint16_t>(number));
    } else if (field == "capacity" && parseNumber(value, 255, number)) {
        memory_.setMacroUnits(static_cast<std::uint8_t>(number));
    } else if (field == "active" && parseNumber(value, kProfiles - 1, number)) {
        memory_.info[10] = static_cast<std::uint8_t>(number);
    } else if (field == "effects") {
        // 12 + 32 = 44, so the list fills the information block from byte 12 to its end.
        std::array<std::uint8_t, 32> effects{};
        std::size_t count = 0;
        std::stringstream list(value);
        std::string item;
        while (std::getline(list, item, ',')) {
            // A 33rd item, an item that is not hex or an item of 0 rejects the whole list, and the
            // block stays unchanged.
            if (count == effects.size() || !parseNumber(item, 255, number) || number == 0) {
                output = "vkbd: effects are up to 32 hex numbers 1..ff separated by commas\n";
                return 2;
            }
            effects[count++] = static_cast<std::uint8_t>(number);
        }
        // All 32 bytes are copied, so a shorter list clears the effects after it and an empty
        // value clears them all.
        std::copy(effects.begin(), effects.end(), memory_.info.begin() + 12);
    } else {
        output = "vkbd: bad value for info " + field + "\n" + kUsage;
        return 2;
    }
    // Every accepted change is saved at once.
    save();
    return 0;
}

int VkbdServer::controlPoke(const std::vector<std::string>& args, std::string& output) {
    unsigned long offset = 0;
    std::span<std::uint8_t> area;
    // The span covers the area's current size; for the macro that is its current units x 128
    // bytes.
    if (args.size() == 4) {
        const std::string& what = args[1];
        if (what == "info") area = memory_.info;
        if (what == "params") area = memory_.params;
        if (what == "layers") area = memory_.keymaps;
        if (what == "macro") area = memory_.macro;
        if (what == "colors") area = memory_.colours;
    }
    const std::string& hex = args.size() == 4 ? args[3] : std::string();
    // area.empty() is tested first, so args[2] is only read when there are four arguments. A range
    // check example: in the 44-byte info area offset 2A with "0102" ends at byte 44 and is
    // accepted, while "010203" would end at 45 and is refused.
    if (area.empty() || !parseNumber(args[2], 0xFFFF, offset) || hex.empty() ||
        hex.size() % 2 != 0 || offset + hex.size() / 2 > area.size()) {
        output = "vkbd: poke AREA OFFSET HEXBYTES, inside the area\n" + std::string(kUsage);
        return 2;
    }
    // Bytes are parsed one pair at a time, so "0g" is rejected here rather than by the length
    // checks above.
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned long byte = 0;
        if (!parseNumber(hex.substr(2 * i, 2), 0xFF, byte)) {
            output = "vkbd: poke takes its bytes as hex pairs\n";
            return 2;
        }
        area[offset + i] = static_cast<std::uint8_t>(byte);
    }
    save();
    return 0;
}

// -1 when args name no fault command.
int VkbdServer::controlFault(const std::vector<std::string>& args, std::string& output) {
    // args is never empty here: control handles an empty list first, and at passes at least one
    // element.
    const std::string& command = args[0];
    unsigned long n = 0;
    unsigned long ms = 0;
    auto bad = [&]() {
        output = "vkbd: bad arguments for " + command + "\n" + kUsage;
        return 2;
    };
    // Counts are capped at 1000000 and times at 600000 ms, ten minutes; both limits apply to the
    // value after hex parsing.
    constexpr unsigned long kMaxCount = 1000000;
    constexpr unsigned long kMaxMs = 600000;
    if (command == "clear-faults" && args.size() == 1) {
        // Clearing also resets the latency to its default and disarms any pending at fault.
        faults_ = Faults{};
        armed_.reset();
        return 0;
    }
    if (command == "at") {
        // The fault is checked now, so that a mistake shows at once, and armed for later.
        unsigned long code = 0;
        // N must be at least 1, since the count is decremented before it is compared with 0.
        if (args.size() < 4 || !parseNumber(args[1], 0xFF, code) ||
            !parseNumber(args[2], kMaxCount, n) || n == 0)
            return bad();
        const std::vector<std::string> fault(args.begin() + 3, args.end());
        if (fault != std::vector<std::string>{"unplug"}) {
            // The fault is applied to the live settings to check it, then the settings before it
            // are restored, so arming changes nothing until it fires.
            const Faults before = faults_;
            const int checked = controlFault(fault, output);
            faults_ = before;
            // Rejects a fault with bad arguments, one that is not a fault command at all (result
            // -1), and a nested at or clear-faults.
            if (checked != 0 || fault[0] == "at" || fault[0] == "clear-faults") return bad();
        }
        // Only one fault is armed at a time; arming again replaces the one before.
        armed_ = ArmedFault{static_cast<std::uint8_t>(code), static_cast<int>(n), fault};
        return 0;
    }
    if (command == "drop") {
        if (args.size() != 2 || !parseNumber(args[1], kMaxCount, n)) return bad();
        faults_.drop = static_cast<int>(n);
        return 0;
    }
    if (command == "late") {
        // Without a count, late delays just the next reply.
        n = 1;
        if (args.size() < 2 || args.size() > 3 || !parseNumber(args[1], kMaxMs, ms) ||
            (args.size() == 3 && !parseNumber(args[2], kMaxCount, n)))
            return bad();
        faults_.lateMs = static_cast<int>(ms);
        faults_.lateCount = static_cast<int>(n);
        return 0;
    }
    if (command == "wrong-command") {
        if (args.size() != 2 || !parseNumber(args[1], kMaxCount, n)) return bad();
        faults_.wrongCommand = static_cast<int>(n);
        return 0;
    }
    if (command == "status" && args.size() == 3) {
        // Only ff or fe, all lower or all upper case, are accepted; "Ff" is refused.
        if ((args[1] != "ff" && args[1] != "fe" && args[1] != "FF" && args[1] != "FE") ||
            !parseNumber(args[2], kMaxCount, n))
            return bad();
        faults_.status = (args[1] == "ff" || args[1] == "FF") ? 0xFF : 0xFE;
        faults_.statusCount = static_cast<int>(n);
        return 0;
    }
    if (command == "lose") {
        if (args.size() != 2 || !parseNumber(args[1], kMaxCount, n)) return bad();
        faults_.lose = static_cast<int>(n);
        return 0;
    }
    if (command == "latency") {
        if (args.size() != 2 || !parseNumber(args[1], kMaxMs, ms)) return bad();
        faults_.latencyMs = static_cast<int>(ms);
        return 0;
    }
    return -1;
}

std::string VkbdServer::status() const {
    std::ostringstream out;
    std::size_t libraryClients = 0;
    // Only clients that said Hello are counted.
    for (const auto& [id, client] : clients_) libraryClients += client.library ? 1 : 0;
    char version[8];
    std::snprintf(version, sizeof(version), "0x%04x", memory_.firmware());
    out << "pid: " << getpid() << '\n'
        << "plugged: " << (plugged_ ? "yes" : "no") << '\n'
        << "clients: " << libraryClients << '\n'
        << "firmware: " << version << '\n'
        << "active-profile: " << int{memory_.info[10]} << '\n'
        << "macro-capacity: " << memory_.macro.size() << '\n'
        << "effects:";
    // Zero bytes are left out, so the list shows only the effects set.
    for (std::size_t i = 12; i < kInfoBytes; ++i)
        if (memory_.info[i]) out << ' ' << int{memory_.info[i]};
    out << '\n'
        << "in-frame: " << (firmware_.inFrame() ? "yes" : "no") << '\n'
        << "faults: drop " << faults_.drop << ", late " << faults_.lateMs << " ms x "
        << faults_.lateCount << ", wrong-command " << faults_.wrongCommand << ", status "
        << (faults_.status == 0xFF ? "ff" : "fe") << " x " << faults_.statusCount << ", latency "
        << faults_.latencyMs << " ms, lose " << faults_.lose << '\n'
        << "state: " << options_.statePath << '\n';
    return out.str();
}

std::string VkbdServer::dump(const std::string& what) const {
    std::ostringstream out;
    // known starts true for "all" and is set by any matching section, so an unknown name gives an
    // empty string, which control turns into an error.
    const bool all = what == "all";
    bool known = all;
    if (all || what == "info") {
        known = true;
        out << "info (44 bytes):\n";
        hexLines(out, memory_.info.data(), memory_.info.size());
    }
    if (all || what == "params") {
        known = true;
        for (std::size_t p = 0; p < kProfiles; ++p) {
            out << "params profile " << p << " (offset " << p * kRecordBytes << "):\n";
            hexLines(out, &memory_.params[p * kRecordBytes], kRecordBytes);
        }
    }
    if (all || what == "layers") {
        known = true;
        for (std::size_t p = 0; p < kProfiles; ++p) {
            out << "layer " << p << " (offset " << p * kLayerBytes << "):\n";
            hexLines(out, &memory_.keymaps[p * kLayerBytes], kLayerBytes);
        }
    }
    // The default layer is computed, not stored, so a poke or a write never changes what this
    // shows.
    if (all || what == "default") {
        known = true;
        const LayerBytes layer = factoryDefaultLayer();
        out << "default layer (378 bytes):\n";
        hexLines(out, layer.data(), layer.size());
    }
    if (all || what == "macro") {
        known = true;
        out << "macro (" << memory_.macro.size() << " bytes):\n";
        hexLines(out, memory_.macro.data(), memory_.macro.size());
    }
    if (all || what == "colors") {
        known = true;
        for (std::size_t p = 0; p < kProfiles; ++p) {
            out << "colors page " << p << " (offset " << p * kColourPageBytes << "):\n";
            hexLines(out, &memory_.colours[p * kColourPageBytes], kColourPageBytes);
        }
    }
    return known ? out.str() : std::string();
}

}  // namespace tessera::vkbd
