#pragma once
// A running vkbd, the real libnexlink.so bound as the program binds it, and one DeviceLink.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/device/DeviceLink.h"
#include "core/device/NexlinkApi.h"
#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"

namespace tessera::test {

class DeviceLinkFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        vkbd = std::make_unique<VkbdProcess>(env.root(), options());
        ASSERT_TRUE(vkbd->running()) << vkbd->startError();
        binding = bindNexlink(programFolder() + "/libnexlink.so");
        ASSERT_TRUE(binding.ok()) << binding.describe("libnexlink.so");
        link = std::make_unique<DeviceLink>(binding.api, state);
        link->start(window());
        ASSERT_TRUE(waitForCount(1));
        vkbd->clearTrace();
    }

    void TearDown() override {
        link.reset();
        // The program never ends the library; a test does, so the next one starts it afresh
        // with its own environment.
        if (binding.ok()) binding.api.end();
    }

    virtual VkbdOptions options() { return {}; }
    virtual MainWindowPort* window() { return nullptr; }

    bool waitForCount(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (link->queryDeviceCount() != count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The requests vkbd received since the last clearTrace().
    std::vector<TraceLine> requests() const {
        std::vector<TraceLine> list;
        for (TraceLine& line : vkbd->trace()) {
            if (line.kind == '>') list.push_back(std::move(line));
        }
        return list;
    }

    // The command byte of each of those requests.
    std::vector<int> commands() const {
        std::vector<int> list;
        for (const TraceLine& line : requests()) list.push_back(line.command());
        return list;
    }

    static int offsetOf(const TraceLine& line) { return line.bytes[5] | (line.bytes[6] << 8); }
    static int lengthOf(const TraceLine& line) { return line.bytes[4]; }

    IsolatedEnvironment env;
    KeyboardState state;
    std::unique_ptr<VkbdProcess> vkbd;
    NexlinkBinding binding;
    std::unique_ptr<DeviceLink> link;
};

}  // namespace tessera::test
