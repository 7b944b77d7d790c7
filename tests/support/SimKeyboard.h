#pragma once
// A whole virtual set-up for one test: an isolated environment, a running vkbd, the real
// libnexlink.so with a REQ_CTRL and a REQ_CONS request registered to a NotificationLog, and
// transact() for one raw configuration request and its reply.
//
//   class MyTest : public tessera::test::SimKeyboard {};
//   TEST_F(MyTest, ReadsInfo) {
//       auto reply = transact(NexlinkLibrary::report(3, 44, 0));
//       ASSERT_TRUE(reply);  EXPECT_EQ((*reply)[7], 0);
//   }

#include <chrono>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "IsolatedEnvironment.h"
#include "NexlinkLibrary.h"
#include "NotificationLog.h"
#include "VkbdProcess.h"

namespace tessera::test {

class SimKeyboard : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sends one report and waits for the next REQ_CTRL input; nullopt when none came.
    std::optional<Report> transact(const Report& request,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(3));

    IsolatedEnvironment env;
    std::unique_ptr<VkbdProcess> vkbd;
    NotificationLog log;
    std::unique_ptr<NexlinkLibrary> nx;
};

}  // namespace tessera::test
