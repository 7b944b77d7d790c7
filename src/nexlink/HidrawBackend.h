#pragma once
// Real keyboards through hidraw: hidapi for enumeration and transfers, a libudev monitor
// (its descriptor in the service's poll loop) for arrival and removal. A keyboard is the set
// of hidraw collections of one USB device; each collection is matched by usage page and
// usage from hidapi's enumeration. Keyboards are looked for, and presented, under the ids
// the service was given (NEXLINK_VENDOR_ID / NEXLINK_PRODUCT_ID for other revisions).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Backend.h"

struct hid_device_;
struct udev;
struct udev_monitor;

namespace tessera::nexlink {

class HidrawBackend final : public Backend {
  public:
    HidrawBackend(BackendSink& sink, UsbIds ids);
    ~HidrawBackend() override;

    void start() override;
    void stop() override;
    void addPollFds(std::vector<pollfd>& fds) override;
    void handlePollFds(const pollfd* fds, std::size_t count) override;
    int pollTimeoutMs() override;
    void onWake() override;

    int countMatching(const NxSelector& selector) override;
    int writeOutput(const NxSelector& selector, const std::uint8_t* data, std::size_t size,
                    bool everyKeyboard) override;
    int setFeature(const NxSelector& selector, const std::uint8_t* data, std::size_t size) override;
    int getFeature(const NxSelector& selector, std::uint8_t* data, std::size_t size) override;

  private:
    struct Collection {
        std::uint16_t usagePage = 0, usage = 0;
        std::string path;
    };
    // One opened hidraw node and the thread that reads its input reports.
    struct Node {
        hid_device_* device = nullptr;
        std::vector<Collection> collections;
        std::thread reader;
        std::atomic<bool> running{true};
        std::atomic<bool> failed{false};  // a read failed: the node is gone
    };
    struct Keyboard {
        std::vector<Collection> collections;
        std::map<std::string, std::unique_ptr<Node>> nodes;  // by path
    };

    // Enumerates again; opens new keyboards, closes gone ones; true when the set changed.
    bool rescan();
    std::string deviceKeyOf(const std::string& path) const;
    void openKeyboard(Keyboard& keyboard);
    bool configurationOpen(Keyboard& keyboard);
    void closeKeyboard(Keyboard& keyboard);
    static bool nodeFailed(const Keyboard& keyboard);
    void readLoop(Node* node);
    // The node of the first collection of the keyboard that the selector names.
    hid_device_* deviceFor(Keyboard& keyboard, const NxSelector& selector);
    void reportNoAccess(const std::string& path);

    BackendSink& sink_;
    UsbIds ids_;
    bool hidReady_ = false;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::mutex mutex_;                           // guards keyboards_
    std::map<std::string, Keyboard> keyboards_;  // by USB device
    std::set<std::string> reportedNoAccess_;
    bool rescanPending_ = false;
};

}  // namespace tessera::nexlink
