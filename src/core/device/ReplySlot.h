#pragma once
// Where the notification thread leaves the reply for the transaction that waits for it.
// Only an armed slot takes a reply, and only the first one of each attempt: a reply that
// arrives while nobody waits is dropped, and the waiter's buffer is never written after it
// has stopped waiting.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessera {

class ReplySlot {
  public:
    struct Reply {
        bool captured = false;
        std::uint32_t length = 0;            // bytes copied to the waiter's buffer
        std::array<std::uint8_t, 8> head{};  // the reply's first bytes (command, status)
        std::uint32_t headLength = 0;        // how many of them the reply had
    };

    bool busy() const;
    // Starts one attempt: replies are copied to buffer (at most capacity bytes) from now on.
    void arm(std::uint8_t* buffer, std::uint32_t capacity);
    // Ends the attempt; later replies are dropped.
    void disarm();
    // Notification thread. Returns true when the reply was taken.
    bool capture(const std::uint8_t* data, std::uint32_t count);
    // Waits for this attempt's reply until the deadline.
    Reply waitUntil(std::chrono::steady_clock::time_point deadline);

  private:
    mutable std::mutex mutex_;
    std::condition_variable replied_;
    bool busy_ = false;
    std::uint8_t* buffer_ = nullptr;
    std::uint32_t capacity_ = 0;
    Reply reply_;
};

}  // namespace tessera
