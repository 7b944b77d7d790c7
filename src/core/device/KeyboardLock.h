#pragma once
// One lock per keyboard, shared by every thread of this process and by every other process
// of this user that talks to the same keyboard (the program, the command-line tool, a second
// command-line tool). On a real keyboard every process that has the node open receives every
// reply, and a reply carries no sign of whom it answers: only one process at a time may have
// a report in flight, and a framed sequence (begin ... end) must not meet another's.
//
// A recursive mutex orders this process's threads; the outermost holder also takes an
// advisory lock (flock) on a file named after the keyboard's ids in the user's runtime
// folder (the per-user folder when there is none). The kernel drops it when its holder ends,
// however it ends. When that file cannot be opened the lock still orders this process's
// threads (sharedWithOtherProcesses() says so).
//
// Meets BasicLockable: std::unique_lock<KeyboardLock> holds it for a scope.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tessera {

class KeyboardLock {
  public:
    explicit KeyboardLock(const std::string& path);
    ~KeyboardLock();
    KeyboardLock(const KeyboardLock&) = delete;
    KeyboardLock& operator=(const KeyboardLock&) = delete;

    // The lock file of the keyboard with these ids: "tessera-keyboard-VVVV-PPPP.lock" in the
    // runtime folder, or in the per-user folder (made when missing) without one.
    static std::string pathFor(std::uint16_t vendorId, std::uint16_t productId);

    // Waits until no other thread or process holds the lock. Recursive within a thread.
    void lock();
    void unlock();

    bool sharedWithOtherProcesses() const { return fd_ >= 0; }
    // The calling thread holds the lock.
    bool heldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }

  private:
    int fd_ = -1;
    std::recursive_mutex threads_;
    int depth_ = 0;                         // guarded by threads_
    std::atomic<std::thread::id> owner_{};  // set and cleared by the holder only
};

}  // namespace tessera
