#pragma once
// Keeps the program to one running instance per user: an advisory lock (flock) on
// $XDG_RUNTIME_DIR/PX73M41D.lock, or on the per-user folder's PX73M41D.lock when there is
// no runtime folder or it can be neither made nor written (see instanceFolder). The kernel drops
// the lock when its holder ends, however it ends. The holder writes its pid into the file, so that
// a second start finds it (see findRunningInstance).

#include <string>

namespace tessera {

class InstanceLock {
  public:
    // The default lock file of the current user.
    InstanceLock();
    explicit InstanceLock(std::string lockPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    static std::string defaultPath();
    const std::string& path() const { return path_; }

    // True when this object now holds the lock (or already held it); false when another
    // holder has it or the lock file cannot be opened (see lockFileUsable()). On taking the
    // lock the file's content becomes this process's pid; should that write fail, the lock
    // is still held (one instance is kept) but pidRecorded() says nobody can find it.
    bool tryAcquire();
    bool held() const { return held_; }
    // False when the last tryAcquire() could not open the lock file at all.
    bool lockFileUsable() const { return usable_; }
    // Why it could not be opened (an errno value); 0 when it could.
    int openError() const { return openError_; }
    bool pidRecorded() const { return pidRecorded_; }
    void release();

  private:
    bool recordPid();

    std::string path_;
    int fd_ = -1;
    bool held_ = false;
    bool usable_ = true;
    int openError_ = 0;
    bool pidRecorded_ = false;
};

}  // namespace tessera
