// Reading the default layer from a real virtual keyboard through the real device library.

#include "DeviceLinkFixture.h"
#include "core/device/ConnectionRead.h"
#include "core/device/DeviceResult.h"
#include "core/keys/FactoryDefaultLayer.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "support/WireCommands.h"

namespace tessera::test {
namespace {

class KeysDefaultLayerTest : public DeviceLinkFixture {
  protected:
    void SetUp() override {
        initialiseDefaultLayer(state);
        DeviceLinkFixture::SetUp();
    }
};

TEST_F(KeysDefaultLayerTest, ReadReplacesTheBuiltInLayerWithTheKeyboards) {
    ASSERT_EQ(state.defaultLayer(), BuiltInDefaultLayer);
    ASSERT_EQ(readDefaultLayerAtConnection(*link), kDeviceOk);
    EXPECT_EQ(state.defaultLayer(), factoryDefaultLayer());
    // Seven chunks: 56 x 6 and 42 bytes at offsets 0, 56, ..., 336.
    std::vector<std::pair<int, int>> chunks;
    for (const TraceLine& line : requests()) {
        if (line.command() == kReadDefaultKeymap)
            chunks.emplace_back(lengthOf(line), offsetOf(line));
    }
    const std::vector<std::pair<int, int>> expected = {{56, 0},   {56, 56},  {56, 112}, {56, 168},
                                                       {56, 224}, {56, 280}, {42, 336}};
    EXPECT_EQ(chunks, expected);
}

TEST_F(KeysDefaultLayerTest, FailedReadKeepsThePreviousLayerWhole) {
    // The keyboard refuses the read on every attempt, then is pulled out: the layer from the
    // last good read stays.
    ASSERT_EQ(readDefaultLayerAtConnection(*link), kDeviceOk);
    LayerBytes previous = BuiltInDefaultLayer;
    state.setDefaultLayer(previous);
    ASSERT_EQ(vkbd->ctl({"status", "ff", "3"}).exitCode, 0);
    EXPECT_EQ(readDefaultLayerAtConnection(*link), kDeviceStatusFF);
    EXPECT_EQ(state.defaultLayer(), previous);

    ASSERT_EQ(vkbd->ctl({"unplug"}).exitCode, 0);
    const int result = readDefaultLayerAtConnection(*link);
    EXPECT_NE(result, kDeviceOk);
    EXPECT_EQ(state.defaultLayer(), previous);
}

}  // namespace
}  // namespace tessera::test
