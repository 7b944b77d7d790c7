// Reading the default layer from a real virtual keyboard through the real device library.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/NexlinkApi.h"
#include "core/keys/DefaultLayerReader.h"
#include "core/keys/FactoryDefaultLayer.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/platform/AppState.h"
#include "core/platform/PathTable.h"
#include "support/IsolatedEnvironment.h"
#include "support/VkbdProcess.h"

namespace tessera {
namespace {

constexpr int kReadDefaultKeymap = 15;

class KeysDefaultLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vkbd_ = std::make_unique<test::VkbdProcess>(env_.root());
        ASSERT_TRUE(vkbd_->running()) << vkbd_->startError();
        const std::string library = PathTable::forThisProcess().deviceLibrary;
        const NexlinkBinding binding = bindNexlink(library);
        ASSERT_TRUE(binding.ok()) << binding.describe(library);
        api_ = binding.api;
        initialiseDefaultLayer(state_);
        link_ = std::make_unique<DeviceLink>(api_, state_);
        link_->start(nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (link_->queryDeviceCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(link_->queryDeviceCount(), 0);
        vkbd_->clearTrace();
    }

    void TearDown() override {
        link_.reset();
        // The next test starts the library afresh, with its own environment.
        if (api_.end != nullptr) api_.end();
    }

    test::IsolatedEnvironment env_;
    std::unique_ptr<test::VkbdProcess> vkbd_;
    NexlinkApi api_;
    AppState state_;
    std::unique_ptr<DeviceLink> link_;
};

TEST_F(KeysDefaultLayerTest, ReadReplacesTheBuiltInLayerWithTheKeyboards) {
    ASSERT_EQ(state_.defaultLayer(), BuiltInDefaultLayer);
    ASSERT_EQ(readDefaultLayer(*link_), kDeviceOk);
    EXPECT_EQ(state_.defaultLayer(), factoryDefaultLayer());
    // Seven chunks: 56 x 6 and 42 bytes at offsets 0, 56, ..., 336.
    std::vector<std::pair<int, int>> chunks;
    for (const test::TraceLine& line : vkbd_->trace()) {
        if (line.kind != '>' || line.command() != kReadDefaultKeymap) continue;
        chunks.emplace_back(line.bytes[4], line.bytes[5] | line.bytes[6] << 8);
    }
    const std::vector<std::pair<int, int>> expected = {{56, 0},   {56, 56},  {56, 112}, {56, 168},
                                                       {56, 224}, {56, 280}, {42, 336}};
    EXPECT_EQ(chunks, expected);
}

TEST_F(KeysDefaultLayerTest, FailedReadKeepsThePreviousLayerWhole) {
    // The keyboard refuses the read on every attempt, then is pulled out: the layer from the
    // last good read stays.
    ASSERT_EQ(readDefaultLayer(*link_), kDeviceOk);
    LayerBytes previous = BuiltInDefaultLayer;
    state_.setDefaultLayer(previous);
    ASSERT_EQ(vkbd_->ctl({"status", "ff", "3"}).exitCode, 0);
    EXPECT_EQ(readDefaultLayer(*link_), kDeviceStatusFF);
    EXPECT_EQ(state_.defaultLayer(), previous);

    ASSERT_EQ(vkbd_->ctl({"unplug"}).exitCode, 0);
    const int result = readDefaultLayer(*link_);
    EXPECT_NE(result, kDeviceOk);
    EXPECT_EQ(state_.defaultLayer(), previous);
}

}  // namespace
}  // namespace tessera
