/*
 * Checks that a reply slot accepts one reply only while armed, copies at most the armed capacity
 * while keeping a separate 8-byte head, and wakes a waiter on another thread's capture or at its
 * deadline.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/device/ReplySlot.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;

TEST(ReplySlot, TakesOnlyTheFirstReplyWhileArmedAndCutsToCapacity) {
    ReplySlot slot;
    std::uint8_t buffer[6] = {};
    const std::uint8_t reply[10] = {4, 0, 0, 3, 44, 0, 0, 0, 0x05, 0x01};
    const std::uint8_t second[10] = {4, 0, 0, 9};

    EXPECT_FALSE(slot.capture(reply, 10)) << "nobody waits: dropped";
    slot.arm(buffer, sizeof buffer);
    // The 10-byte reply is cut to the 6-byte buffer (length 6), while the head still keeps its
    // first 8 bytes.
    EXPECT_TRUE(slot.capture(reply, 10));
    EXPECT_FALSE(slot.capture(second, 10)) << "a second reply must not overwrite the first";

    // Returns at once: the reply is already captured, so a deadline of now does not time out.
    const ReplySlot::Reply answer = slot.waitUntil(std::chrono::steady_clock::now());
    EXPECT_TRUE(answer.captured);
    EXPECT_EQ(answer.length, 6u);
    EXPECT_EQ(answer.head[3], 3);
    EXPECT_EQ(answer.headLength, 8u);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(buffer[4], 44);

    slot.disarm();
    EXPECT_FALSE(slot.capture(second, 10));
    EXPECT_EQ(buffer[3], 3) << "the buffer is not written once the waiter stopped waiting";
}

TEST(ReplySlot, WaiterWakesOnAReplyFromAnotherThreadOrAtTheDeadline) {
    ReplySlot slot;
    std::uint8_t buffer[64] = {};
    slot.arm(buffer, sizeof buffer);
    // With no reply, the wait ends at the deadline. The slot stays armed, so the later capture
    // still lands in the buffer.
    EXPECT_FALSE(slot.waitUntil(std::chrono::steady_clock::now() + 5ms).captured);

    const std::uint8_t reply[64] = {4, 0, 0, 7};
    std::thread notifier([&] { slot.capture(reply, 64); });
    const ReplySlot::Reply answer = slot.waitUntil(std::chrono::steady_clock::now() + 10s);
    notifier.join();
    EXPECT_TRUE(answer.captured);
    EXPECT_EQ(answer.length, 64u);
}

}  // namespace
}  // namespace tessera
