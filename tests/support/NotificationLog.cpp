/*
 * Decodes each notification the library hands to the static callback and appends it to the active
 * log, waking any waiter. gActive, guarded by gActiveMutex, points at the most recently
 * constructed log until that log is destroyed. Each log's own list is guarded by its mutex_.
 */
#include "NotificationLog.h"

#include <cstring>

#include "nexlink.h"

namespace tessera::test {
namespace {

NotificationLog* gActive = nullptr;
std::mutex gActiveMutex;

// memcpy reads the 8-byte pointer even when the field is not aligned.
const std::uint8_t* pointerAt(const std::uint8_t* base, std::size_t offset) {
    std::uint64_t value = 0;
    std::memcpy(&value, base + offset, sizeof(value));
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(value));
}

std::uint32_t u32At(const std::uint8_t* base, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, base + offset, sizeof(value));
    return value;
}

}  // namespace

NotificationLog::NotificationLog() {
    std::lock_guard lock(gActiveMutex);
    gActive = this;
}

NotificationLog::~NotificationLog() {
    std::lock_guard lock(gActiveMutex);
    // Clears the target only when it is still this log, so destroying an older log leaves a newer
    // one active.
    if (gActive == this) gActive = nullptr;
}

std::int32_t NotificationLog::callback(const std::uint8_t* notification) {
    Notification n;
    n.thread = std::this_thread::get_id();
    // Offsets read here: kind at 0 and the info pointer at 8; in info, the code at 0, count at 4,
    // the data pointer at 8 and the record pointer at 16; in the record, the consumer pointer at
    // 28.
    n.kind = u32At(notification, 0);
    const std::uint8_t* info = pointerAt(notification, 8);
    if (info) {
        n.code = u32At(info, 0);
        n.count = u32At(info, 4);
        const std::uint8_t* data = pointerAt(info, 8);
        if (n.kind == NX_NOTIFY_INPUT && data) n.data.assign(data, data + n.count);
        const std::uint8_t* record = pointerAt(info, 16);
        if (n.kind == NX_NOTIFY_INPUT && n.code == NX_REQ_CONS && record) {
            const std::uint8_t* consumer = pointerAt(record, 28);
            // Two bytes, low byte first.
            if (consumer) n.consumer = static_cast<std::uint16_t>(consumer[0] | consumer[1] << 8);
        }
    }
    // Decoding happens without any lock; the global lock is then held across the push and the
    // notify, so the target log cannot be destroyed in between.
    std::lock_guard activeLock(gActiveMutex);
    if (!gActive) return 1;
    {
        std::lock_guard lock(gActive->mutex_);
        gActive->received_.push_back(std::move(n));
    }
    gActive->changed_.notify_all();
    return 1;
}

std::vector<Notification> NotificationLog::all() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void NotificationLog::clear() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

std::optional<Notification> NotificationLog::waitFor(
    const std::function<bool(const Notification&)>& predicate,
    std::chrono::milliseconds deadline) const {
    std::unique_lock lock(mutex_);
    std::optional<Notification> found;
    // The predicate rescans the whole list on each wake-up, so a match that arrived before the
    // wait returns at once; on timeout found stays empty.
    changed_.wait_for(lock, deadline, [&] {
        for (const Notification& n : received_)
            if (predicate(n)) {
                found = n;
                return true;
            }
        return false;
    });
    return found;
}

}  // namespace tessera::test
