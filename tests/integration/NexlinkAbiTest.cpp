// libnexlink.so through its raw ABI, against a real vkbd: access checks, presence and its
// notifications, replies, consumer codes, the LED status write and a keyboard that dies.

#include <thread>

#include <gtest/gtest.h>

#include "support/IsolatedEnvironment.h"
#include "support/NexlinkLibrary.h"
#include "support/NotificationLog.h"
#include "support/SimKeyboard.h"
#include "support/VkbdProcess.h"

namespace tessera::test {
namespace {

bool isCount(const Notification& n, std::uint32_t count) {
    return n.kind == NX_NOTIFY_COUNT && n.code == NX_REQ_CTRL && n.count == count;
}

class NexlinkAbiTest : public SimKeyboard {};

// Each entry point is called twice, once with an access value one too high and once with the exact
// value, and both results are checked.
TEST_F(NexlinkAbiTest, RefusesARequestWhoseAccessValueDiffers) {
    const NxSelector config = NexlinkLibrary::configSelector();
    const NxSelector led = NexlinkLibrary::ledSelector();
    const Report request = NexlinkLibrary::report(3, 44, 0);
    const std::vector<std::uint8_t> leds = {5, 2};
    auto cb = NotificationLog::callback;
    struct Case {
        const char* name;
        // Takes the amount added to the correct access value, so one lambda serves both the
        // refused and the accepted call.
        std::function<int(std::uint32_t delta)> call;
    };
    const auto& api = nx->api;
    // Each lambda hands NexlinkLibrary::access exactly the arguments it then passes to the entry
    // point, so the delta is the only thing that can make the value wrong.
    const std::vector<Case> cases = {
        {"RequestGetDeviceCount",
         [&](std::uint32_t d) {
             return api.RequestGetDeviceCount(
                 &config, nullptr, 0, NexlinkLibrary::access(config, nullptr, 0) + d, nullptr);
         }},
        {"RequestWriteOne",
         [&](std::uint32_t d) {
             return api.RequestWriteOne(
                 &config, nullptr, 0, request.data(), 64,
                 NexlinkLibrary::access(config, nullptr, 0, request.data(), 64) + d, nullptr);
         }},
        {"RequestAsyncRead",
         [&](std::uint32_t d) {
             // An out-parameter the call fills; its value is not checked here.
             std::uint32_t unit = 0;
             return api.RequestAsyncRead(&config, cb, NX_REQ_CTRL,
                                         NexlinkLibrary::access(config, cb, NX_REQ_CTRL) + d,
                                         &unit);
         }},
        {"RequestStatusWrite",
         [&](std::uint32_t d) {
             std::uint32_t unit = 0;
             return api.RequestStatusWrite(
                 &led, cb, NX_REQ_LED, leds.data(), 2,
                 NexlinkLibrary::access(led, cb, NX_REQ_LED, leds.data(), 2) + d, &unit);
         }},
    };
    // A value off by one must return 0 and the exact value a positive result; the wrong call goes
    // first, so the accepted one also shows that a refusal left the library usable.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(1), 0) << c.name << " with a wrong access value";
        EXPECT_GT(c.call(0), 0) << c.name << " with the right access value";
    }
    // The callback's address is part of the value: another function's value is refused.
    std::uint32_t unit = 0;
    // Computed for a null callback while cb is passed, so these arguments differ from the accepted
    // call above only in the callback.
    EXPECT_EQ(api.RequestAsyncRead(&config, cb, NX_REQ_CTRL,
                                   NexlinkLibrary::access(config, nullptr, NX_REQ_CTRL), &unit),
              0);
}

TEST_F(NexlinkAbiTest, ReplyEchoesTheCommandAndCarriesTheData) {
    const auto reply = transact(NexlinkLibrary::report(3, 44, 0));
    ASSERT_TRUE(reply);
    // The request was built from 3 and 44; the reply puts them back at bytes 3 and 4, with 4 at
    // byte 0 and 0 at byte 7.
    EXPECT_EQ((*reply)[0], 4);
    EXPECT_EQ((*reply)[3], 3);
    EXPECT_EQ((*reply)[4], 44);
    EXPECT_EQ((*reply)[7], 0);
    // Reply data begins at byte 8; the offsets below count from there.
    EXPECT_EQ((*reply)[8 + 8], 0x05);  // firmware 0x0105, little-endian
    EXPECT_EQ((*reply)[8 + 9], 0x01);
    EXPECT_EQ((*reply)[8 + 11], 32);  // 32 x 128 bytes of macro area
    // The last two trace lines must be the request going out ('>') and then the reply to command 3
    // coming back ('<'), in that order.
    ASSERT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return lines.size() >= 2 && lines[lines.size() - 2].kind == '>' &&
               lines.back().kind == '<' && lines.back().command() == 3;
    }));
}

TEST_F(NexlinkAbiTest, PresenceChangesArriveOnTheLibrarysThread) {
    EXPECT_EQ(nx->deviceCount(), 1);
    ASSERT_EQ(vkbd->ctl({"unplug"}).exitCode, 0);
    const auto gone = log.waitFor([](const Notification& n) { return isCount(n, 0); });
    ASSERT_TRUE(gone);
    // The callback ran on a thread other than the test's own.
    EXPECT_NE(gone->thread, std::this_thread::get_id());
    EXPECT_EQ(nx->deviceCount(), 0);
    EXPECT_EQ(nx->writeOne(NexlinkLibrary::report(3, 44, 0)), 0) << "no keyboard, no request";

    ASSERT_EQ(vkbd->ctl({"plug"}).exitCode, 0);
    const auto back = log.waitFor([](const Notification& n) { return isCount(n, 1); });
    ASSERT_TRUE(back);
    EXPECT_NE(back->thread, std::this_thread::get_id());
    EXPECT_EQ(nx->deviceCount(), 1);
    // Counts every 'P' line: the unplug and plug here add two, so at least one more must come
    // before them, and the last must report the keyboard present (1).
    EXPECT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        int presence = 0;
        for (const auto& l : lines) presence += l.kind == 'P' ? 1 : 0;
        return presence >= 3 && lines.back().kind == 'P' && lines.back().value == 1;
    }));
}

TEST_F(NexlinkAbiTest, ConsumerCodeReachesTheConsumerRequest) {
    ASSERT_EQ(vkbd->ctl({"consumer", "02FF"}).exitCode, 0);
    const auto code = log.waitFor(
        [](const Notification& n) { return n.kind == NX_NOTIFY_INPUT && n.code == NX_REQ_CONS; });
    ASSERT_TRUE(code);
    // "02FF", given to vkbd as text, must arrive in the notification as the number 0x02FF.
    EXPECT_EQ(code->consumer, std::optional<std::uint16_t>(0x02FF));
    EXPECT_NE(code->thread, std::this_thread::get_id());
    EXPECT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return !lines.empty() && lines.back().kind == 'C' && lines.back().value == 0x02FF;
    }));
}

TEST_F(NexlinkAbiTest, LedStatusWriteAppearsInTheTrace) {
    // A positive result means the write was accepted; the LED bytes 5 and 3 must then appear
    // unchanged in vkbd's 'L' line.
    EXPECT_GT(nx->statusWrite(NexlinkLibrary::ledSelector(), NotificationLog::callback, NX_REQ_LED,
                              {5, 3}),
              0);
    EXPECT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return !lines.empty() && lines.back().kind == 'L' &&
               lines.back().bytes == std::vector<std::uint8_t>{5, 3};
    }));
}

TEST_F(NexlinkAbiTest, KeyboardDyingMidTransactionIsNoticed) {
    // 2710 is hex for 10000, the ten seconds of the comment counted in milliseconds, so the kill
    // below comes long before any reply.
    ASSERT_EQ(vkbd->ctl({"late", "2710"}).exitCode, 0);  // 10 s
    ASSERT_GT(nx->writeOne(NexlinkLibrary::report(3, 44, 0)), 0);
    // Waits until vkbd has received the request ('>'), so the kill falls mid-transaction.
    ASSERT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return !lines.empty() && lines.back().kind == '>';
    }));
    vkbd->kill();
    EXPECT_TRUE(log.waitFor([](const Notification& n) { return isCount(n, 0); }));
    EXPECT_EQ(nx->deviceCount(), 0);
    // With the keyboard gone the write is refused with 0.
    EXPECT_EQ(nx->writeOne(NexlinkLibrary::report(3, 44, 0)), 0);
    // A vkbd started again is found by itself.
    ASSERT_TRUE(vkbd->start()) << vkbd->startError();
    EXPECT_TRUE(log.waitFor([](const Notification& n) { return isCount(n, 1); }));
    EXPECT_EQ(nx->deviceCount(), 1);
}

// The library is loaded and asyncRead is called before any vkbd exists; the count of 1 must still
// arrive in the log once vkbd starts later.
TEST(NexlinkPresenceTest, CountsNoKeyboardWithoutVkbdAndFindsItWhenItStarts) {
    IsolatedEnvironment env;
    NotificationLog log;
    NexlinkLibrary nx;
    ASSERT_TRUE(nx.ready()) << nx.error();
    EXPECT_EQ(nx.deviceCount(), 0);
    ASSERT_NE(
        nx.asyncRead(NexlinkLibrary::configSelector(), NotificationLog::callback, NX_REQ_CTRL), 0u);
    VkbdProcess vkbd(env.root());
    ASSERT_TRUE(vkbd.running()) << vkbd.startError();
    const auto arrived = log.waitFor([](const Notification& n) { return isCount(n, 1); });
    ASSERT_TRUE(arrived);
    EXPECT_NE(arrived->thread, std::this_thread::get_id());
    EXPECT_EQ(nx.deviceCount(), 1);
    // Stopping vkbd must be reported as a count of 0 as well.
    vkbd.stop();
    EXPECT_TRUE(log.waitFor([](const Notification& n) { return isCount(n, 0); }));
    EXPECT_EQ(nx.deviceCount(), 0);
}

TEST(NexlinkBackendTest, BackendChoiceDecidesWhetherTheVirtualKeyboardCounts) {
    struct Case {
        const char* backend;
        int count;
    };
    // No real keyboard is attached here, so hidraw alone finds none.
    for (const Case& c : {Case{"sim", 1}, Case{"auto", 1}, Case{"hidraw", 0}}) {
        IsolatedEnvironment env;
        env.set("NEXLINK_BACKEND", std::string(c.backend));
        VkbdProcess vkbd(env.root());
        ASSERT_TRUE(vkbd.running()) << vkbd.startError();
        NexlinkLibrary nx;
        ASSERT_TRUE(nx.ready()) << nx.error();
        EXPECT_EQ(nx.deviceCount(), c.count) << c.backend;
    }
}

}  // namespace
}  // namespace tessera::test
