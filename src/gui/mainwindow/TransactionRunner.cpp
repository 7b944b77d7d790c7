/*
 * Runs one blocking transaction at a time. run() starts a std::thread for the work and spins a
 * local QEventLoop until the worker queues a quit back to it. It then joins the thread, calls
 * shown, clears busy and drains the steps queued meanwhile. busyChanged(true) and
 * busyChanged(false) bracket every accepted run.
 */
#include "gui/mainwindow/TransactionRunner.h"

#include <QEventLoop>
#include <QMetaObject>
#include <thread>

#include "gui/mainwindow/UiThread.h"

namespace tessera {

TransactionRunner::TransactionRunner(QObject* parent) : QObject(parent) {}

bool TransactionRunner::run(const std::function<void()>& work, const std::function<void()>& shown) {
    // A nested call, for example from an event handled inside the loop below, is refused rather
    // than stacked.
    if (busy_) return false;
    busy_ = true;
    emit busyChanged(true);

    QEventLoop loop;
    std::thread worker([&] {
        work();
        // The quit is queued, so it takes effect only once exec() is processing events, even if
        // the work ends first.
        QMetaObject::invokeMethod(&loop, queuedWork([&loop] { loop.quit(); }),
                                  Qt::QueuedConnection);
    });
    loop.exec();
    // Joining after the loop keeps `work`, `loop` and the other referenced locals alive until the
    // worker is done.
    worker.join();
    if (shown) shown();  // still busy: whatever it starts waits behind the queued steps

    busy_ = false;
    emit busyChanged(false);
    runQueued();
    return true;
}

bool TransactionRunner::runChange(const std::string& what, const std::function<void()>& work) {
    // change_ is set and cleared on the worker around the work, so takeChange() inside it sees the
    // name once.
    return run([this, &what, &work] {
        change_ = what;
        work();
        change_.clear();
    });
}

void TransactionRunner::whenIdle(std::function<void()> step) {
    if (!deferWhileBusy(step)) step();
}

bool TransactionRunner::deferWhileBusy(std::function<void()> step) {
    if (!busy_) return false;
    queued_.push_back(std::move(step));
    return true;
}

void TransactionRunner::runQueued() {
    // Steps run from the front in queue order; a step that calls run() drains the rest itself when
    // that run ends.
    while (!busy_ && !queued_.empty()) {
        auto next = std::move(queued_.front());
        queued_.pop_front();
        next();
    }
}

}  // namespace tessera
