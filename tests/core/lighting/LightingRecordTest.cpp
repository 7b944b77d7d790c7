// Decoding of the lighting record read from the keyboard, and the default record.

#include <gtest/gtest.h>

#include "core/lighting/LightingRecord.h"
#include "core/lighting/LightingState.h"

namespace tessera {
namespace {

// A zeroed record with only the listed offsets set.
LightingRecord recordWith(std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
    LightingRecord record{};
    for (const auto& [offset, value] : bytes) record[offset] = value;
    return record;
}

// Fixed offsets feed the fields: 0 effect, 1 brightness, 2 speed, 3 direction and 4 flag. Bytes 5
// to 7 form a colour copied to the main, reactive and third colours. Then 15 report rate, 17
// colour choice, 19 trigger, 25 to 28 stone colour and flag, and 30 to 32 ribbon colour. Offset 33
// is zero here, so the ribbon flag stays off.
TEST(LightingStateDecode, CarriesEveryFieldAndColourCopies) {
    LightingState state;
    state.panelOpen = true;
    state.decode(recordWith({{0, 5},
                             {1, 3},
                             {2, 1},
                             {3, 0xFF},
                             {4, 2},
                             {5, 0x11},
                             {6, 0x22},
                             {7, 0x33},
                             {15, 2},
                             {17, 3},
                             {19, 1},
                             {25, 1},
                             {26, 2},
                             {27, 3},
                             {28, 9},
                             {30, 4},
                             {31, 5},
                             {32, 6}}));
    EXPECT_EQ(state.effect, 5);
    EXPECT_EQ(state.brightness, 3);
    EXPECT_EQ(state.speed, 1);
    EXPECT_EQ(state.direction, 255);
    EXPECT_TRUE(state.multiColour);  // any non-zero flag
    // Byte 5 goes to the low byte, so 0x11, 0x22, 0x33 pack to 0x332211.
    EXPECT_EQ(state.mainColour, 0x332211u);
    EXPECT_EQ(state.reactiveColour, 0x332211u);
    EXPECT_EQ(state.thirdColour, 0x332211u);
    EXPECT_EQ(state.reportRate, 2);
    EXPECT_EQ(state.colourChoice, 3);
    EXPECT_FALSE(state.singleKeyTrigger);
    EXPECT_TRUE(state.gridTrigger);
    EXPECT_EQ(state.stoneColour, makeColour(1, 2, 3));
    EXPECT_TRUE(state.stoneMultiColour);
    EXPECT_EQ(state.ribbonColour, makeColour(4, 5, 6));
    EXPECT_FALSE(state.ribbonMultiColour);
    EXPECT_TRUE(state.panelOpen);  // not part of the record
}

// A report rate above 3 becomes 3, and a colour choice above 3 becomes 0. A valid 3 stays as it
// is.
TEST(LightingStateDecode, ClampsOutOfRangeBytes) {
    struct Case {
        std::uint8_t reportRate;
        std::uint8_t colourChoice;
        int wantReportRate;
        int wantColourChoice;
    };
    for (const Case c : {Case{7, 4, 3, 0}, Case{255, 255, 3, 0}, Case{3, 3, 3, 3}}) {
        LightingState state;
        state.decode(recordWith({{15, c.reportRate}, {17, c.colourChoice}}));
        EXPECT_EQ(state.reportRate, c.wantReportRate) << int(c.reportRate);
        EXPECT_EQ(state.colourChoice, c.wantColourChoice) << int(c.colourChoice);
    }
}

TEST(LightingStateDecode, SecondFlagAndTriggerOnlyFromValidBytes) {
    struct Case {
        std::uint8_t effect, byte18, byte19;
        bool wantReactive, wantSingle, wantGrid;
    };
    // Start from reactive = true, single = false, grid = true; invalid bytes keep them.
    const Case cases[] = {
        {7, 0, 0, false, true, false},  // effect 7 takes byte 18
        {7, 1, 1, true, false, true},
        {7, 2, 2, true, false, true},  // out of range: kept
        {6, 0, 9, true, false, true},  // byte 18 only for effect 7
    };
    // For byte 19, 0 gives single-key, 1 gives grid, and 2 or 9 leaves both flags as set before
    // decode.
    for (const Case& c : cases) {
        LightingState state;
        state.reactiveMultiColour = true;
        state.gridTrigger = true;
        state.decode(recordWith({{0, c.effect}, {18, c.byte18}, {19, c.byte19}}));
        EXPECT_EQ(state.reactiveMultiColour, c.wantReactive)
            << int(c.effect) << "/" << int(c.byte18);
        EXPECT_EQ(state.singleKeyTrigger, c.wantSingle) << int(c.byte19);
        EXPECT_EQ(state.gridTrigger, c.wantGrid) << int(c.byte19);
    }
}

// Only the first eight bytes are non-zero: effect 1, brightness 2, speed 2, direction 0, then the
// flag and three colour bytes all 0xFF. Every byte after that is zero.
TEST(DefaultRecord, IsThirtyFiveBytesOfEffectOneWhiteMultiColour) {
    std::array<std::uint8_t, kDefaultRecordBytes> expected{};
    const std::uint8_t head[] = {1, 2, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_EQ(defaultRecordBytes(), expected);
}

// Each profile's record is 42 bytes starting at profile × 42; profile 2 covers bytes 84 to 125.
// Profile 7 is out of range and reads profile 0.
TEST(ParameterImage, RecordOfProfileTakesItsFortyTwoBytes) {
    ParameterImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(recordOfProfile(image, 2)[0], 84);
    EXPECT_EQ(recordOfProfile(image, 2)[41], 125);
    EXPECT_EQ(recordOfProfile(image, 7)[0], 0);  // out of range: profile 0
}

}  // namespace
}  // namespace tessera
