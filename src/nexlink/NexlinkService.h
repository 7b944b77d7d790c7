#pragma once
// The library's one instance: the backends, the standing requests and the poll thread that
// delivers every reply and notification. Callbacks run only on that thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Backend.h"
#include "nexlink/common/TraceLog.h"

namespace tessera::nexlink {

class NexlinkService final : public BackendSink {
  public:
    static NexlinkService& instance();

    // Starts the backends and the poll thread (counted: every Init needs its End).
    int init();
    int end();
    int debugLevel(int level);

    int count(const NxSelector& selector);
    // Output report to the first (or every) matching collection; the number of collections.
    int write(const NxSelector& selector, const std::uint8_t* data, std::size_t size,
              bool everyKeyboard);
    int setFeature(const NxSelector& selector, const std::uint8_t* data, std::size_t size);
    int getFeature(const NxSelector& selector, std::uint8_t* data, std::size_t size);

    // A standing input request; returns its unit id (> 0).
    std::uint32_t addRequest(const NxSelector& selector, NxNotifyProc callback, std::uint32_t code);
    // A unit id for a one-shot request (a write), so that callers can cancel it like any other.
    std::uint32_t newUnitId();
    int deleteRequest(std::uint32_t unitId);
    int deleteRequestsOf(const void* handle);

    void deliverInput(const CollectionId& from, const std::uint8_t* data,
                      std::size_t size) override;
    void queueInput(const CollectionId& from, const std::uint8_t* data, std::size_t size) override;
    void presenceChanged() override;

  private:
    struct Request {
        NxSelector selector;
        NxNotifyProc callback;
        std::uint32_t code;
        int lastCount;
    };
    struct QueuedInput {
        CollectionId from;
        std::vector<std::uint8_t> data;
    };

    NexlinkService() = default;
    void run();
    void wake();
    void notify(NxNotifyProc callback, std::uint32_t kind, std::uint32_t code, std::uint32_t count,
                const std::uint8_t* data);

    std::mutex lifecycleMutex_;
    int initCount_ = 0;
    std::vector<std::unique_ptr<Backend>> backends_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    int wakeFd_ = -1;

    std::mutex requestsMutex_;
    std::map<std::uint32_t, Request> requests_;
    std::uint32_t nextUnitId_ = 1;

    std::mutex queueMutex_;
    std::deque<QueuedInput> queue_;
    std::atomic<int> debug_{0};
    UsbIds ids_;
    TraceLog trace_;  // NEXLINK_TRACE: every report sent and received
    // Held from sending a report until it is traced, so that its reply, traced on the poll
    // thread, never comes first.
    std::mutex traceOrderMutex_;
};

}  // namespace tessera::nexlink
