/*
 * Starts vkbd, then loads the library, then registers two read requests that feed the log; a
 * failed assertion stops SetUp at that step. transact() clears the log, writes one report and
 * waits for a 64-byte control input. TearDown ends the library before stopping vkbd.
 */
#include "SimKeyboard.h"

namespace tessera::test {

void SimKeyboard::SetUp() {
    // vkbd is started before the library is loaded and initialised.
    vkbd = std::make_unique<VkbdProcess>(env.root());
    ASSERT_TRUE(vkbd->running()) << vkbd->startError();
    nx = std::make_unique<NexlinkLibrary>();
    ASSERT_TRUE(nx->ready()) << nx->error();
    // A unit id of 0 means the request was not registered.
    ASSERT_NE(
        nx->asyncRead(NexlinkLibrary::configSelector(), NotificationLog::callback, NX_REQ_CTRL),
        0u);
    ASSERT_NE(
        nx->asyncRead(NexlinkLibrary::consumerSelector(), NotificationLog::callback, NX_REQ_CONS),
        0u);
}

void SimKeyboard::TearDown() {
    nx.reset();
    if (vkbd) vkbd->stop();
}

std::optional<Report> SimKeyboard::transact(const Report& request,
                                            std::chrono::milliseconds deadline) {
    // Clearing first keeps an earlier reply from being taken as the answer to this request.
    log.clear();
    if (nx->writeOne(request) <= 0) return std::nullopt;
    const auto reply = log.waitFor(
        [](const Notification& n) {
            return n.kind == NX_NOTIFY_INPUT && n.code == NX_REQ_CTRL && n.data.size() == 64;
        },
        deadline);
    if (!reply) return std::nullopt;
    Report r{};
    std::copy(reply->data.begin(), reply->data.end(), r.begin());
    return r;
}

}  // namespace tessera::test
