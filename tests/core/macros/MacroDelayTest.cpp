/*
 * Tests how typed macro delays become milliseconds. Text is read as an unsigned number, rounded
 * down to tens and capped at 40000, and the result reports whether the cap was hit. roundDelay
 * applies the same rounding and cap to a number.
 */
#include <gtest/gtest.h>

#include "core/macros/MacroDelay.h"

namespace tessera {
namespace {

struct DelayCase {
    const char* typed;
    std::uint32_t delay;
    bool exceeded;
};

class TypedDelays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(TypedDelays, AreReadAsUnsignedAndRounded) {
    const DelayCase& c = GetParam();
    const TypedDelay result = parseTypedDelay(c.typed);
    EXPECT_EQ(result.delay, c.delay) << '"' << c.typed << '"';
    EXPECT_EQ(result.exceededMaximum, c.exceeded) << '"' << c.typed << '"';
}

// Leading spaces are skipped and digits stop at the first non-digit, so "  75ms" gives 70. A minus
// sign makes the unsigned value exceed the cap, except for "-0". A plus sign or no digits gives 0.
INSTANTIATE_TEST_SUITE_P(Entries, TypedDelays,
                         ::testing::Values(DelayCase{"1234", 1230, false},
                                           DelayCase{"40000", 40000, false},
                                           DelayCase{"40001", 40000, true},
                                           DelayCase{"-5", 40000, true}, DelayCase{"-0", 0, false},
                                           DelayCase{"abc", 0, false}, DelayCase{"", 0, false},
                                           DelayCase{"  75ms", 70, false},
                                           DelayCase{"+9", 0, false},
                                           DelayCase{"99999999999999999999999", 40000, true}));

TEST(RoundDelay, ClampsAndRoundsDown) {
    EXPECT_EQ(roundDelay(0), 0u);
    EXPECT_EQ(roundDelay(19), 10u);
    EXPECT_EQ(roundDelay(70000), 40000u);
}

}  // namespace
}  // namespace tessera
