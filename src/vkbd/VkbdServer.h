#pragma once
// The virtual keyboard's process: serves the Unix socket, runs the firmware for every
// configuration report, injects faults, keeps the trace and answers `vkbd ctl` commands.
// Single-threaded: one poll loop over the listening socket, the clients and the timers of
// delayed replies.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nexlink/SimWire.h"
#include "nexlink/common/TraceLog.h"
#include "vkbd/Firmware.h"
#include "vkbd/KeyboardMemory.h"

namespace tessera::vkbd {

struct ServerOptions {
    std::string socketPath;
    std::string statePath;
    std::string tracePath;
    int latencyMs = 0;
    bool daemon = false;
};

class VkbdServer {
  public:
    explicit VkbdServer(ServerOptions options);
    ~VkbdServer();
    VkbdServer(const VkbdServer&) = delete;
    VkbdServer& operator=(const VkbdServer&) = delete;

    // Loads the state, opens the trace and starts listening; false with a message on stderr.
    bool start();
    // Serves until `vkbd ctl stop`, SIGTERM or SIGINT. Returns the process exit code.
    int run();

    // The list of control commands, as `vkbd ctl help` prints it.
    static const char* controlUsage();
    // Runs one control command; the text is what `vkbd ctl` prints.
    int control(const std::vector<std::string>& args, std::string& output);

  private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        int fd = -1;
        simwire::FrameReader reader;
        bool library = false;
    };
    struct PendingReply {
        Clock::time_point due;
        std::uint64_t clientId;
        Report reply;
    };
    struct Faults {
        int drop = 0;
        int lateCount = 0;
        int lateMs = 0;
        int wrongCommand = 0;
        int statusCount = 0;
        std::uint8_t status = 0xFF;
        int latencyMs = 0;
        int lose = 0;  // framed writes acknowledged but not stored
    };

    void accept();
    // False when the client went away or broke the wire.
    bool readClient(std::uint64_t id);
    void handleFrame(std::uint64_t id, simwire::FrameType type,
                     const std::vector<std::uint8_t>& payload);
    void handleReport(std::uint64_t id, const std::vector<std::uint8_t>& payload);
    void sendReply(const Report& reply);
    void flushDueReplies();
    void send(std::uint64_t id, simwire::FrameType type, const std::uint8_t* data,
              std::size_t size);
    void broadcast(simwire::FrameType type, const std::uint8_t* data, std::size_t size);
    void closeClient(std::uint64_t id);
    void setPlugged(bool plugged);
    void save();

    int controlInfo(const std::vector<std::string>& args, std::string& output);
    int controlFault(const std::vector<std::string>& args, std::string& output);
    int controlPoke(const std::vector<std::string>& args, std::string& output);
    std::string status() const;
    std::string dump(const std::string& what) const;

    ServerOptions options_;
    KeyboardMemory memory_;
    Firmware firmware_;
    TraceLog trace_;
    Faults faults_;
    // A fault that starts at the n-th request of one command ("at").
    struct ArmedFault {
        std::uint8_t command = 0;
        int remaining = 0;
        std::vector<std::string> fault;
    };
    std::optional<ArmedFault> armed_;
    int listenFd_ = -1;
    int signalPipe_[2] = {-1, -1};
    std::map<std::uint64_t, Client> clients_;
    std::uint64_t nextClientId_ = 1;
    std::vector<PendingReply> pending_;  // in order of arrival; flushed when due
    bool plugged_ = true;
    bool stopping_ = false;
    std::vector<std::uint8_t> lastLed_;
};

}  // namespace tessera::vkbd
