#pragma once
// Where the lighting panel's writes and reads go: one at a time off the window's thread,
// behind a transaction already running. It counts the writes, so a read that saw one queued
// behind it knows it is stale.

#include <cstdint>
#include <functional>

#include "core/lighting/LightingTransaction.h"

namespace tessera {

struct MainWindowContext;

class LightingTransactionQueue {
  public:
    explicit LightingTransactionQueue(MainWindowContext& context) : context_(context) {}

    // Runs `work` off the window's thread (after a running transaction), then `done` on it.
    void run(std::function<void()> work, std::function<void()> done);
    // Sends `transaction` to the selected profile; nothing for an empty one.
    void send(LightingTransaction transaction);
    std::uint64_t writesSent() const { return writesSent_; }

  private:
    MainWindowContext& context_;
    std::uint64_t writesSent_ = 0;
};

}  // namespace tessera
