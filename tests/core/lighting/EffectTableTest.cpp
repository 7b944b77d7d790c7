// The effect list built from the information block.

#include <gtest/gtest.h>

#include "LightingTestFolder.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/EffectNames.h"
#include "core/lighting/EffectTable.h"
#include "core/platform/Registry.h"

namespace tessera {
namespace {

// Starts from an all-zero block and copies the effect numbers in order from kEffectListOffset.
// Every other byte stays zero.
InfoBlockBytes infoWithEffects(std::initializer_list<std::uint8_t> effects) {
    InfoBlockBytes info{};
    std::size_t i = kEffectListOffset;
    for (std::uint8_t e : effects) info[i++] = e;
    return info;
}

TEST(EffectTable, SkipsEmptySlotsAndLooksUpBothWays) {
    // Zero bytes are empty slots and are dropped, which closes up the list: 5 sits at list index 3
    // and 19 at index 4. effectAt gives 0 outside 0..4, and effectListIndex gives -1 for an effect
    // that is not listed.
    const EffectTable table(infoWithEffects({1, 2, 3, 0, 5, 0, 0, 19}));
    EXPECT_EQ(table.effects(), (std::vector<int>{1, 2, 3, 5, 19}));
    EXPECT_EQ(table.effectListIndex(5), 3);
    EXPECT_EQ(table.effectListIndex(4), -1);  // not offered
    EXPECT_EQ(table.effectAt(3), 5);
    EXPECT_EQ(table.effectAt(5), 0);  // past the last entry
    EXPECT_EQ(table.effectAt(-1), 0);
}

TEST(EffectTable, FirstEntryWinsForARepeatedEffect) {
    const EffectTable table(infoWithEffects({4, 6, 4}));
    EXPECT_EQ(table.effectListIndex(4), 0);
}

// Only bytes inside the list count. A 20 in the last slot (offset + 31) enables user modes; a 20
// at byte 11 does not.
TEST(EffectTable, UserModesOnlyWhenEffectTwentyIsListed) {
    EXPECT_FALSE(supportsUserModes(infoWithEffects({1, 2, 18, 19})));
    InfoBlockBytes lastSlot{};
    lastSlot[kEffectListOffset + 31] = 20;
    EXPECT_TRUE(supportsUserModes(lastSlot));
    InfoBlockBytes outsideList{};
    outsideList[11] = 20;  // the macro capacity byte is not part of the list
    EXPECT_FALSE(supportsUserModes(outsideList));
}

TEST(EffectTable, NamesComeFromTheModeSectionWithErrorForMissingOnes) {
    TempFolder folder;
    folder.write("Lang0409.ini", "[MODE]\n1=Wave\n5=\n");
    Registry registry(folder.path() + "registry.ini");
    const LanguageTables language(folder.path(), registry);
    // Names come from the MODE section of table index 0. Effect 5 has an empty value and gives "".
    // Effect 20 has no key and gives "#Error".
    const EffectTable table(infoWithEffects({1, 5, 20}));
    EXPECT_EQ(effectNames(table, language, 0), (std::vector<std::string>{"Wave", "", "#Error"}));
}

}  // namespace
}  // namespace tessera
