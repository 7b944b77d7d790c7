/*
 * Mutex-guarded mailbox for a single reply. The waiting thread arms it with its buffer, the
 * notification thread's capture copies at most one reply in and wakes the waiter, and disarm stops
 * further copies. waitUntil returns a copy of the reply state, with captured still false on
 * timeout.
 */
#include "core/device/ReplySlot.h"

#include <algorithm>
#include <cstring>

namespace tessera {

bool ReplySlot::busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

void ReplySlot::arm(std::uint8_t* buffer, std::uint32_t capacity) {
    std::lock_guard lock(mutex_);
    busy_ = true;
    buffer_ = buffer;
    // A null buffer gets capacity 0, so capture copies nothing into it but still records the head
    // bytes.
    capacity_ = buffer ? capacity : 0;
    reply_ = Reply{};
}

void ReplySlot::disarm() {
    std::lock_guard lock(mutex_);
    busy_ = false;
    buffer_ = nullptr;
    capacity_ = 0;
}

bool ReplySlot::capture(const std::uint8_t* data, std::uint32_t count) {
    if (!data) return false;
    {
        std::lock_guard lock(mutex_);
        if (!busy_ || reply_.captured) return false;
        const std::uint32_t length = std::min(count, capacity_);
        if (length > 0) std::memcpy(buffer_, data, length);
        reply_.captured = true;
        reply_.length = length;
        reply_.headLength =
            std::min<std::uint32_t>(count, static_cast<std::uint32_t>(reply_.head.size()));
        std::memcpy(reply_.head.data(), data, reply_.headLength);
    }
    replied_.notify_all();
    return true;
}

ReplySlot::Reply ReplySlot::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    replied_.wait_until(lock, deadline, [this] { return reply_.captured; });
    return reply_;
}

}  // namespace tessera
