// The flip view toggled by Flip1 and Flip2.

#include <gtest/gtest.h>

#include "LightingTestFolder.h"
#include "core/lighting/FlipView.h"
#include "core/platform/Registry.h"

namespace tessera {
namespace {

// FlipView keeps a 0 or 1 under PROFILES/Flip in the settings, and toggle returns the new value.
// buttonsFor enables the function keys at 0 and the digit keys at 1. A stored value that cannot be
// read counts as 0, so the next toggle gives 1.
TEST(FlipView, TogglingTwiceReturnsToTheStart) {
    TempFolder folder;
    Registry registry(folder.path() + "registry.ini");
    AppSettings settings(registry);
    FlipView flip(settings);
    EXPECT_EQ(flip.stored(), 0);
    const FlipButtons start = FlipView::buttonsFor(flip.stored());
    EXPECT_TRUE(start.functionKeysEnabled);
    EXPECT_FALSE(start.digitKeysEnabled);

    EXPECT_EQ(flip.toggle(), 1);
    EXPECT_FALSE(FlipView::buttonsFor(flip.stored()).functionKeysEnabled);
    EXPECT_TRUE(FlipView::buttonsFor(flip.stored()).digitKeysEnabled);
    EXPECT_EQ(flip.toggle(), 0);
    EXPECT_EQ(settings.getString("PROFILES", "Flip", "?"), "0");

    settings.setString("PROFILES", "Flip", "junk");  // unreadable counts as 0
    EXPECT_EQ(flip.toggle(), 1);
}

}  // namespace
}  // namespace tessera
