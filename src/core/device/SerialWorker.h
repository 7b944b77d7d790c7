#pragma once
// One thread that runs queued tasks one after the other, in the order they were posted.
// stop() (and the destructor) drops what has not started, lets the running task finish
// and joins the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessera {

class SerialWorker {
  public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Ignored once stopping.
    void post(std::function<void()> task);
    // Returns when every task posted before the call has run (or was dropped by stop()).
    void waitIdle();
    void stop();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tessera
