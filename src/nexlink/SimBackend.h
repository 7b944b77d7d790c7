#pragma once
// The virtual keyboard: a client of vkbd over its Unix socket. vkbd starting is a keyboard
// arriving (noticed through inotify on the socket's folder, with a retry timer as a
// fallback); EOF or a presence frame of 0 is the keyboard leaving. It is presented under the
// ids the service was given, like a real keyboard.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "Backend.h"
#include "nexlink/SimWire.h"

namespace tessera::nexlink {

class SimBackend final : public Backend {
  public:
    SimBackend(BackendSink& sink, UsbIds ids);
    ~SimBackend() override;

    void start() override;
    void stop() override;
    void addPollFds(std::vector<pollfd>& fds) override;
    void handlePollFds(const pollfd* fds, std::size_t count) override;
    int pollTimeoutMs() override;
    void onWake() override;

    int countMatching(const NxSelector& selector) override;
    int writeOutput(const NxSelector& selector, const std::uint8_t* data, std::size_t size,
                    bool everyKeyboard) override;
    int setFeature(const NxSelector&, const std::uint8_t*, std::size_t) override { return 0; }
    int getFeature(const NxSelector&, std::uint8_t*, std::size_t) override { return 0; }

  private:
    // Connects and says hello; with waitForPresence, reads vkbd's first presence frame here.
    void tryConnect(bool waitForPresence);
    void disconnect();
    void readSocket();
    void handleFrame(simwire::FrameType type, const std::vector<std::uint8_t>& payload);
    void watchFolder();
    bool isCollection(const NxSelector& selector, std::uint16_t usagePage,
                      std::uint16_t usage) const;
    bool sendFrame(simwire::FrameType type, const std::uint8_t* data, std::size_t size);

    BackendSink& sink_;
    UsbIds ids_;
    std::string socketPath_;
    std::mutex writeMutex_;  // guards fd_ against a close while a caller writes
    int fd_ = -1;
    int inotifyFd_ = -1;
    int watch_ = -1;
    simwire::FrameReader reader_;
    std::atomic<int> count_{0};
    bool sawPresence_ = false;
    std::chrono::steady_clock::time_point lastAttempt_{};
};

}  // namespace tessera::nexlink
