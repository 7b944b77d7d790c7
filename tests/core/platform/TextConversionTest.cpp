/*
 * Checks that UTF-8 and UTF-16 text survives a round trip and that each malformed unit is replaced
 * by U+FFFD instead of being passed through.
 */
#include "core/platform/TextConversion.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(TextConversion, RoundTripsAndReplacesMalformedInput) {
    // The text mixes one- to four-byte UTF-8 sequences; the last character needs a surrogate pair
    // in UTF-16.
    const std::string text = "Makro Ω 宏 🎹";
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
    // A lead byte cut off at the end of the input becomes a single replacement character.
    EXPECT_EQ(utf8ToUtf16("a\xC3"), u"a\uFFFD");                    // cut sequence
    // Each of the three bytes of a UTF-8-encoded surrogate is replaced separately.
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    // The overlong two-byte form is rejected byte by byte instead of decoding to a NUL.
    EXPECT_EQ(utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");            // overlong, not a NUL
    // A lone high surrogate is written as the three-byte UTF-8 form of U+FFFD.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tessera
