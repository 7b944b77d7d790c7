/*
 * Tests the helpers for a macro list. They find a macro's position or name from its number, pick
 * the smallest free number in 1..kMaxMacros, and invent a name that no existing name begins with.
 * makeNewMacro combines the two into a fresh record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/macros/MacroList.h"

namespace tessera {
namespace {

// Each record gets the given number and the name "Macro #" plus numberedMacroName of an empty
// prefix, which the tests expect to be the bare number.
std::vector<MacroRecord> numbered(std::initializer_list<std::uint16_t> numbers) {
    std::vector<MacroRecord> macros;
    for (const std::uint16_t n : numbers) {
        MacroRecord& m = macros.emplace_back();
        m.number = n;
        m.name = u"Macro #" + numberedMacroName(u"", n);
    }
    return macros;
}

TEST(MacroList, NumbersLeadToPositionsAndNames) {
    const auto macros = numbered({1, 3, 7});
    EXPECT_EQ(macroIndexOfNumber(macros, 3), 1u);  // a key playing macro 3 sends 05 01 01
    EXPECT_EQ(macroIndexOfNumber(macros, 7), 2u);
    EXPECT_EQ(macroIndexOfNumber(macros, 5), 0u);  // absent: 05 01 00
    EXPECT_EQ(macroNameOfNumber(macros, 7), u"Macro #7");
    EXPECT_EQ(macroNameOfNumber(macros, 5), u"");
}

TEST(MacroList, NewNumberIsTheSmallestFree) {
    EXPECT_EQ(newMacroNumber(numbered({})), 1);
    EXPECT_EQ(newMacroNumber(numbered({1, 2, 4})), 3);
    EXPECT_EQ(newMacroNumber(numbered({2, 0, 300})), 1);  // numbers outside 1..100 free nothing
    std::vector<MacroRecord> full(kMaxMacros);
    for (std::uint16_t n = 1; n <= kMaxMacros; ++n) full[n - 1].number = n;
    // With every number from 1 to kMaxMacros taken, 0 means none is free.
    EXPECT_EQ(newMacroNumber(full), 0);
}

TEST(MacroList, NewNamesSkipEveryCandidateANameBeginsWith) {
    std::vector<MacroRecord> macros(2);
    macros[0].name = u"MACRO10";  // begins with "Macro1" regardless of case
    macros[1].name = u"macro2 copy";
    int counter = 1;
    // Macro1 and Macro2 each begin an existing name, case ignored, so 3 is used. The counter is
    // left one past the returned name.
    EXPECT_EQ(newMacroName(macros, u"Macro", counter), u"Macro3");
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(newMacroName(macros, u"Macro", counter), u"Macro4");

    int restarted = 9;
    EXPECT_EQ(newMacroName({}, u"Macro", restarted), u"Macro1");  // an empty list restarts
}

TEST(MacroList, NewMacroIsNumberedNewAndRefusedAtTheLimit) {
    auto macros = numbered({1, 2, 4});
    int counter = 1;
    const auto made = makeNewMacro(macros, u"Macro", counter);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->number, 3);
    EXPECT_EQ(made->cycles, 1);
    EXPECT_EQ(made->isNew, 1);
    EXPECT_TRUE(made->actions.empty());
    // The name uses the caller's counter, which was 1, because none of the "Macro #n" names begins
    // with Macro1.
    EXPECT_EQ(made->name, u"Macro1");

    std::vector<MacroRecord> full(kMaxMacros);
    // A list already holding kMaxMacros records gets no new macro.
    EXPECT_FALSE(makeNewMacro(full, u"Macro", counter));
}

}  // namespace
}  // namespace tessera
