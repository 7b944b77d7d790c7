#include "core/skin/SkinColours.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(SkinColours, ContrastRatioMatchesTheGuidelinesEnds) {
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {0xff, 0xff, 0xff}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({0xff, 0xff, 0xff}, {0, 0, 0}), 21.0, 1e-9);  // either order
    EXPECT_NEAR(contrastRatio({0x77, 0x77, 0x77}, {0x77, 0x77, 0x77}), 1.0, 1e-9);
    // Grey #767676 on white is the guidelines' well-known 4.54:1.
    EXPECT_NEAR(contrastRatio({0x76, 0x76, 0x76}, {0xff, 0xff, 0xff}), 4.54, 0.01);
}

TEST(SkinColours, EveryTextOfTheSkinMeetsLevelAA) {
    for (const TextOnSurface& pair : kSkinTexts) {
        EXPECT_GE(contrastRatio(pair.text, pair.background), kMinimumTextContrast) << pair.what;
    }
}

}  // namespace
}  // namespace tessera
