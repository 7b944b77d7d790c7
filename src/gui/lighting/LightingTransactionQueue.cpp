/*
 * Sends lighting work through the window's TransactionRunner once it is idle, and counts each
 * non-empty write.
 */
#include "gui/lighting/LightingTransactionQueue.h"

#include <memory>

#include "core/device/DeviceLink.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/TransactionRunner.h"

namespace tessera {

void LightingTransactionQueue::run(std::function<void()> work, std::function<void()> done) {
    TransactionRunner& runner = context_.runner;
    runner.whenIdle([&runner, work = std::move(work), done = std::move(done)] {
        if (runner.run(work) && done) done();
    });
}

void LightingTransactionQueue::send(LightingTransaction transaction) {
    if (transaction.empty()) return;
    // Counted before queuing, so writesSent grows as soon as a write is asked for.
    ++writesSent_;
    DeviceLink& link = context_.link;
    // The shared pointer keeps one transaction alive across the copies std::function may make.
    auto shared = std::make_shared<LightingTransaction>(std::move(transaction));
    run([&link, shared] { shared->send(link); }, {});
}

}  // namespace tessera
