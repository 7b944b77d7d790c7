/*
 * Checks that formatWithUnsigned puts its value into only the first integer conversion of a format
 * and leaves the rest as text.
 */
#include "core/keys/TextFormat.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(FormatWithUnsigned, OnlyTheFirstIntegerConversionTakesTheValue) {
    struct Case {
        std::string_view format;
        std::string text;
    };
    // A %% collapses to one %, but a lone %, %s, %n and a width of 999 stay as written.
    const Case cases[] = {
        {"Key %d", "Key 100"},
        {"%u", "100"},
        {"%lu!", "100!"},
        {"0x%04X", "0x0064"},
        {"%x", "64"},
        {"%-5d|", "100  |"},
        {"%d and %d", "100 and %d"},
        {"%s %d", "%s 100"},
        {"%n%d", "%n100"},
        {"100%% %d", "100% 100"},
        {"%", "%"},
        {"%999d", "%999d"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formatWithUnsigned(c.format, 100), c.text) << c.format;
}

}  // namespace
}  // namespace tessera
