/*
 * Carries calls from device threads to the window's thread as queued closures. post queues the
 * closure and returns at once. send queues it, then blocks on the condition variable until the
 * closure has run or close() has been called. Each closure holds a QPointer and checks it when it
 * runs, because the window may be gone by then.
 */
#include "gui/app/WindowPortBridge.h"

#include <QMetaObject>
#include <memory>
#include <string>

#include "gui/app/CTesseraDlg.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/mainwindow/UiThread.h"

namespace tessera {

WindowPortBridge::WindowPortBridge(CTesseraDlg& window) : window_(&window) {}

void WindowPortBridge::close() {
    std::lock_guard lock(mutex_);
    // notify_all wakes every send that is already waiting so it can see closed_.
    closed_ = true;
    changed_.notify_all();
}

void WindowPortBridge::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (closed_ || !window_) return;
    // Holding the lock makes the closed_ check and the queuing one step, so nothing is queued
    // after close() returns.
    QMetaObject::invokeMethod(window_.data(), queuedWork(std::move(work)), Qt::QueuedConnection);
}

void WindowPortBridge::send(std::function<void()> work) {
    // Shared with the closure because the closure can outlive this call when close() ends the wait
    // first.
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(mutex_);
        if (closed_ || !window_) return;
        QMetaObject::invokeMethod(window_.data(), queuedWork([this, done, work = std::move(work)] {
                                      work();
                                      std::lock_guard inner(mutex_);
                                      *done = true;
                                      changed_.notify_all();
                                  }),
                                  Qt::QueuedConnection);
    }
    // Relocked after queuing. The predicate is tested under the lock, so a completion that happens
    // between the two locks is not missed.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return *done || closed_; });
}

void WindowPortBridge::sendProfile() {
    send([w = window_] {
        if (w) w->dispatch(msg::kProfile, msg::kProfileTag, 0);
    });
}

void WindowPortBridge::sendDeviceLost() {
    send([w = window_] {
        if (w) w->dispatch(msg::kDeviceLost, msg::kDeviceLostTag, 0);
    });
}

void WindowPortBridge::sendLed() {
    send([w = window_] {
        if (w) w->dispatch(msg::kLed, msg::kLedTag, 0);
    });
}

void WindowPortBridge::postOpen() {
    post([w = window_] {
        if (w) w->dispatch(msg::kOpen, msg::kOpenTag, 0);
    });
}

void WindowPortBridge::hideMainWindow() {
    send([w = window_] {
        if (w) w->hide();
    });
}

void WindowPortBridge::setTrayIcon(int iconId) {
    post([w = window_, iconId] {
        if (w) w->setTrayIcon(iconId);
    });
}

void WindowPortBridge::armReloadTimer() {
    post([w = window_] {
        if (w) w->armReloadTimer();
    });
}

void WindowPortBridge::showBank(bool bankB) {
    post([w = window_, bankB] {
        if (w) w->showBank(bankB);
    });
}

void WindowPortBridge::showMessage(std::string_view textKey) {
    // The key is copied because, after close(), send returns before the closure runs.
    send([w = window_, key = std::string(textKey)] {
        if (w) w->showLanguageMessage(key);
    });
}

}  // namespace tessera
