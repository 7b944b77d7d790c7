#pragma once
// Records what libnexlink.so hands to a callback, decoded from the notification memory
// exactly as the program reads it (memcpy of 8-byte pointers). One log is active at a time:
// pass NotificationLog::callback to the library while the log exists.
//
//   NotificationLog log;
//   nx.asyncRead(NexlinkLibrary::configSelector(), NotificationLog::callback, NX_REQ_CTRL);
//   ASSERT_TRUE(log.waitFor([](const Notification& n) { return n.kind == 0; }));

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessera::test {

struct Notification {
    std::uint32_t kind = 0;                 // 1 input data, 0 keyboard count changed
    std::uint32_t code = 0;                 // request code
    std::uint32_t count = 0;                // data bytes, or keyboards attached
    std::vector<std::uint8_t> data;         // what the data pointer leads to (count bytes)
    std::optional<std::uint16_t> consumer;  // the code behind the input record's pointer
    std::thread::id thread;                 // the thread the callback ran on
};

class NotificationLog {
  public:
    NotificationLog();
    ~NotificationLog();
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    // The callback to hand to the library; returns 1 like the program's.
    static std::int32_t callback(const std::uint8_t* notification);

    std::vector<Notification> all() const;
    void clear();
    // Waits for a notification (already received or arriving) that satisfies the predicate.
    std::optional<Notification> waitFor(
        const std::function<bool(const Notification&)>& predicate,
        std::chrono::milliseconds deadline = std::chrono::seconds(5)) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Notification> received_;
};

}  // namespace tessera::test
