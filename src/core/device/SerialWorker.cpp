/*
 * Runs posted tasks on one thread in FIFO order. post appends under the mutex and notifies. run
 * pops one task, sets running_ and runs the task unlocked. Every state change is announced on the
 * one condition variable that waitIdle and run wait on.
 */
#include "core/device/SerialWorker.h"

#include <utility>

namespace tessera {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    stop();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void SerialWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (tasks_.empty() && !running_) || stopping_; });
    // After stop() the thread may still be finishing its task.
    changed_.wait(lock, [this] { return !running_; });
}

void SerialWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    changed_.notify_all();
    // The join is skipped when stop runs on the worker thread itself, as from inside a task,
    // because joining its own thread would throw.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void SerialWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        lock.unlock();
        task();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
    running_ = false;
    changed_.notify_all();
}

}  // namespace tessera
