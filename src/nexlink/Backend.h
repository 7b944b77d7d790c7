#pragma once
// One way of reaching keyboards (hidraw devices, the virtual keyboard). The service runs
// every backend's descriptors in its own poll loop and counts their keyboards together.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <poll.h>

#include "nexlink.h"
#include "nexlink/common/DeviceSelectors.h"

namespace tessera::nexlink {

// The identity of one collection of one keyboard, as a selector names it.
struct CollectionId {
    std::uint16_t vendorId = 0, productId = 0, usagePage = 0, usage = 0;
};

// A collection of a keyboard found by these USB ids, presented under them (the program's
// selectors name the same ids).
inline CollectionId collectionOf(const UsbIds& ids, std::uint16_t usagePage, std::uint16_t usage) {
    return {ids.vendorId, ids.productId, usagePage, usage};
}

inline bool selectorMatches(const NxSelector& selector, const CollectionId& id) {
    const std::uint32_t mask = selector.matchMask;
    return (!(mask & 1u) || selector.vendorId == id.vendorId) &&
           (!(mask & 2u) || selector.productId == id.productId) &&
           (!(mask & 4u) || selector.usagePage == id.usagePage) &&
           (!(mask & 8u) || selector.usage == id.usage);
}

// What a backend tells the service.
class BackendSink {
  public:
    virtual ~BackendSink() = default;
    // On the poll thread: an input report arrived from a collection.
    virtual void deliverInput(const CollectionId& from, const std::uint8_t* data,
                              std::size_t size) = 0;
    // Any thread: the same, delivered by the poll thread soon after.
    virtual void queueInput(const CollectionId& from, const std::uint8_t* data,
                            std::size_t size) = 0;
    // On the poll thread: keyboards came or went.
    virtual void presenceChanged() = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // In Init, on the caller's thread, before the poll thread runs: find what is there now.
    virtual void start() = 0;
    // In End, after the poll thread stopped.
    virtual void stop() = 0;
    // Poll thread: the descriptors to watch, then their results in the same order.
    virtual void addPollFds(std::vector<pollfd>& fds) = 0;
    virtual void handlePollFds(const pollfd* fds, std::size_t count) = 0;
    // Poll thread: the longest the loop may sleep for this backend (-1: no limit), and the
    // work due when it wakes.
    virtual int pollTimeoutMs() = 0;
    virtual void onWake() = 0;

    // Any thread.
    virtual int countMatching(const NxSelector& selector) = 0;
    // Sends an output report to the first (or every) matching collection; the number sent.
    virtual int writeOutput(const NxSelector& selector, const std::uint8_t* data, std::size_t size,
                            bool everyKeyboard) = 0;
    virtual int setFeature(const NxSelector& selector, const std::uint8_t* data,
                           std::size_t size) = 0;
    // Bytes read into data, 0 when nothing matched or the keyboard refused.
    virtual int getFeature(const NxSelector& selector, std::uint8_t* data, std::size_t size) = 0;
};

}  // namespace tessera::nexlink
