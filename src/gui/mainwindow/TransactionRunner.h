#pragma once
// Runs the device transactions of the window's thread one at a time on a worker thread.
// run() returns once the work has ended, like a synchronous call, but the window's event
// loop keeps running meanwhile (painting, timers, the busy animation); a second run() while
// one is under way is refused. Steps that must not overlap a transaction (messages that
// touch the working profile, the exit command, the bus's calls) wait in a queue and run, in
// order, as soon as it has ended and the window has shown what it found.

#include <QObject>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace tessera {

class TransactionRunner : public QObject {
    Q_OBJECT
  public:
    explicit TransactionRunner(QObject* parent = nullptr);

    // Runs `work` off the window's thread and returns when it has ended; false (nothing run)
    // while another transaction is under way. Call from the window's thread only. `shown`
    // runs on the window's thread once the work has ended, before the steps queued meanwhile:
    // they meet what it showed (a keyboard that arrived), and what it starts queues behind them.
    bool run(const std::function<void()>& work, const std::function<void()>& shown = {});
    // run() for a change the user makes to the keyboard (Apply, restore, keys to default):
    // the history keeps the state it replaces before its first write (KeyboardHistoryPart).
    bool runChange(const std::string& what, const std::function<void()>& work);
    // On the worker: the change runChange() is running, once; empty after that and outside it.
    std::string takeChange() { return std::exchange(change_, {}); }
    bool busy() const { return busy_; }
    // Runs `step` now when no transaction is under way, otherwise queues it for the end of
    // the running one (and of the steps queued before it).
    void whenIdle(std::function<void()> step);
    // True (and `step` queued) while a transaction is under way.
    bool deferWhileBusy(std::function<void()> step);

  signals:
    void busyChanged(bool busy);

  private:
    void runQueued();

    bool busy_ = false;
    std::deque<std::function<void()>> queued_;
    std::string change_;  // written and read on the worker only
};

}  // namespace tessera
