/*
 * Tests the byte stream that carries the whole macro list to and from the keyboard. The stream has
 * a 16-byte header with magic AA 55, total size, macro count and a names flag. A table of 16-bit
 * block offsets follows, then per macro a block: action count, cycles, name length, four-byte
 * actions and an optional UTF-16 name. encodeMacroStream returns nothing when the stream outgrows
 * 16-bit sizes. decodeMacroStream checks each size and offset against the declared total and
 * reports the first failure with no macros.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/macros/MacroStream.h"

namespace tessera {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An A press and an A release, each with a 50 ms delay, run three times; most cases start from
// this macro.
MacroRecord macroM() {
    MacroRecord m;
    m.name = u"M";
    m.cycles = 3;
    m.number = 1;
    m.actions = {{50, 0x01E, 0}, {50, 0x01E, 1}};  // A press, A release
    return m;
}

TEST(MacroStream, OneMacroWithoutNamesIsThirtyBytes) {
    const std::vector<MacroRecord> macros{macroM()};
    // The header records a total of 30 bytes and one macro with names off. The only offset, 18,
    // points just past the 16 header bytes and the 2 table bytes.
    const auto stream = encodeMacroStream(macros, false);
    ASSERT_TRUE(stream);
    const Bytes expected{0xAA, 0x55, 0x1E, 0x00, 0x01, 0x00, 0x00, 0x00,  // header
                         0,    0,    0,    0,    0,    0,    0,    0,     //
                         0x12, 0x00,                                      // offset 18
                         0x02, 0x00, 0x03, 0x00,                          // 2 actions, cycles 3
                         0x05, 0xA0, 0x02, 0x04,                          // A press, 50 ms
                         0x05, 0x20, 0x02, 0x04};                         // A release
    EXPECT_EQ(*stream, expected);
    // Size is 16 + 2 per macro + 4 per block + 4 per action, so 16 + 2 + 4 + 8 = 30.
    EXPECT_EQ(streamSizes(macros).withoutNames, 30u);
}

TEST(MacroStream, OneMacroWithNamesIsThirtyTwoBytes) {
    const std::vector<MacroRecord> macros{macroM()};
    const auto stream = encodeMacroStream(macros, true);
    ASSERT_TRUE(stream);
    // With names on, byte 6 is set, the name length fills the block's fourth byte, and "M" follows
    // the actions as two UTF-16 bytes.
    const Bytes expected{0xAA, 0x55, 0x20, 0x00, 0x01, 0x00, 0x01, 0x00,  //
                         0,    0,    0,    0,    0,    0,    0,    0,     //
                         0x12, 0x00, 0x02, 0x00, 0x03, 0x01,              // name length 1
                         0x05, 0xA0, 0x02, 0x04, 0x05, 0x20, 0x02, 0x04,  //
                         0x4D, 0x00};                                     // "M"
    EXPECT_EQ(*stream, expected);
    EXPECT_EQ(streamSizes(macros).withNames, 32u);
}

struct KeyCase {
    const char* what;
    KeyCode key;
    std::uint8_t type, b1, b2;
    KeyCode decoded;  // what the keyboard's bytes convert back to
};

class MacroStreamKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MacroStreamKeys, PressEncodesAndDecodes) {
    const KeyCase& c = GetParam();
    MacroRecord m;
    m.actions = {{0, c.key, 0}};
    const auto stream = encodeMacroStream(std::vector<MacroRecord>{m}, false);
    ASSERT_TRUE(stream);
    // The first action starts at byte 22, after the header, one offset and the four-byte block
    // head. Its second byte holds the press bit 0x80 and the type in bits 4 to 6.
    const std::uint8_t* action = stream->data() + 22;
    EXPECT_EQ(action[1], 0x80 | (c.type << 4)) << c.what;
    EXPECT_EQ(action[2], c.b1) << c.what;
    EXPECT_EQ(action[3], c.b2) << c.what;

    const DecodedMacroStream decoded = decodeMacroStream(*stream, u"Macro");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.macros[0].actions[0], (MacroAction{0, c.decoded, 0})) << c.what;
}

// Keys without a device code encode as type 0 with zero bytes and decode to key code 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, MacroStreamKeys,
    ::testing::Values(KeyCase{"Right Shift", 0x036, 2, 0x01, 0x20, 0x036},
                      KeyCase{"Left Ctrl", 0x01D, 2, 0x01, 0x01, 0x01D},
                      KeyCase{"Right Win", 0x15C, 2, 0x01, 0x80, 0x15C},
                      KeyCase{"Mute", 0x120, 2, 0x02, 0xCD, 0x120},
                      KeyCase{"left button", 0x171, 1, 0x01, 0x01, 0x171},
                      KeyCase{"middle button", 0x173, 1, 0x01, 0x04, 0x173},
                      KeyCase{"wheel up", 0x161, 1, 0x05, 0x01, 0x161},
                      KeyCase{"wheel down", 0x162, 1, 0x05, 0xFF, 0x162},
                      KeyCase{"Power", 0x15E, 4, 0x81, 0x00, 0x15E},
                      KeyCase{"F13 has no device code", 0x064, 0, 0x00, 0x00, 0},
                      KeyCase{"Copy has no device code", 0x176, 0, 0x00, 0x00, 0}));

TEST(MacroStream, DelaysUseTwelveBitsOfTenMilliseconds) {
    MacroRecord m;
    m.actions = {{40000, 0x01E, 1}, {1234, 0x01E, 0}};
    const auto stream = encodeMacroStream(std::vector<MacroRecord>{m}, false);
    ASSERT_TRUE(stream);
    EXPECT_EQ((*stream)[22], 0xA0);  // 4000 = 0xFA0, release: bit 15 clear
    EXPECT_EQ((*stream)[23], 0x2F);
    const DecodedMacroStream decoded = decodeMacroStream(*stream, u"Macro");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.macros[0].actions[0], (MacroAction{40000, 0x01E, 1}));
    // Delays are stored in tens of milliseconds, so 1234 comes back as 1230.
    EXPECT_EQ(decoded.macros[0].actions[1], (MacroAction{1230, 0x01E, 0}));
}

TEST(MacroStream, RoundTripKeepsListOrderAndRenumbers) {
    std::vector<MacroRecord> macros(3);
    macros[0] = macroM();
    macros[0].number = 7;
    macros[0].isNew = 1;
    macros[0].playMode = kPlayRepeat;
    macros[1].name = u"Zweite – Ω";
    macros[1].cycles = 255;
    macros[1].number = 2;
    macros[2].name = std::u16string(300, u'x');  // cut to 249 characters
    macros[2].number = 40;
    // A full-length action list checks that the largest block still round-trips.
    macros[2].actions.assign(kMaxMacroActions, MacroAction{10, 0x02A, 0});

    const auto stream = encodeMacroStream(macros, true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), streamSizes(macros).withNames);
    const DecodedMacroStream decoded = decodeMacroStream(*stream, u"Macro");
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.macros.size(), 3u);
    // Decoding numbers macros by list position from 1 and resets isNew and playMode, so only these
    // fields and the cut name differ from the input.
    for (std::size_t i = 0; i < 3; ++i) {
        MacroRecord expected = macros[i];
        expected.number = static_cast<std::uint16_t>(i + 1);
        expected.isNew = 0;
        expected.playMode = kPlayOnce;
        if (expected.name.size() > kMaxMacroNameChars) expected.name.resize(kMaxMacroNameChars);
        EXPECT_EQ(decoded.macros[i], expected) << "macro " << i;
    }
}

TEST(MacroStream, BlocksWithoutNamesAreNamedByPosition) {
    std::vector<MacroRecord> macros{macroM(), macroM()};
    const auto stream = encodeMacroStream(macros, false);
    ASSERT_TRUE(stream);
    // Without names, each macro is named by the prefix plus its position from 1.
    const DecodedMacroStream decoded = decodeMacroStream(*stream, u"Makro ");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.macros[0].name, u"Makro 1");
    EXPECT_EQ(decoded.macros[1].name, u"Makro 2");
}

TEST(MacroStream, EmptyListIsAHeaderOnly) {
    const auto stream = encodeMacroStream({}, true);
    ASSERT_TRUE(stream);
    // Only the header remains: a total of 16, no macros, and the names flag set.
    EXPECT_EQ(*stream, (Bytes{0xAA, 0x55, 0x10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const DecodedMacroStream decoded = decodeMacroStream(*stream, u"Macro");
    EXPECT_TRUE(decoded.ok());
    EXPECT_TRUE(decoded.macros.empty());
}

TEST(MacroStream, StreamsBeyondSixteenBitSizesAreNotEncoded) {
    // 100 macros of 2000 actions: about 800 KB, far beyond any keyboard's area.
    MacroRecord big;
    big.actions.assign(kMaxMacroActions, MacroAction{});
    const std::vector<MacroRecord> macros(kMaxMacros, big);
    // 16 header bytes, 2 table bytes for each of 100 macros, and per macro a 4-byte head plus 2000
    // four-byte actions give 800616, far above 65535.
    EXPECT_EQ(streamSizes(macros).withoutNames, 16u + 200u + 100u * (4u + 8000u));
    EXPECT_FALSE(encodeMacroStream(macros, false));
}

struct BadStream {
    const char* what;
    Bytes bytes;
    MacroStreamError error;
};

// The 30-byte stream of macroM(), changed in one place per case.
Bytes validStream() {
    return *encodeMacroStream(std::vector<MacroRecord>{macroM()}, false);
}

// Copies the replacement bytes over a valid stream, starting at the given offset.
Bytes with(std::size_t at, std::initializer_list<std::uint8_t> replacement) {
    Bytes b = validStream();
    std::copy(replacement.begin(), replacement.end(), b.begin() + static_cast<long>(at));
    return b;
}

// Keeps only the first count bytes of a valid stream.
Bytes firstBytes(std::size_t count) {
    Bytes b = validStream();
    b.resize(count);
    return b;
}

class MacroStreamRefused : public ::testing::TestWithParam<BadStream> {};

TEST_P(MacroStreamRefused, WithAReasonAndNoMacros) {
    const BadStream& c = GetParam();
    const DecodedMacroStream decoded = decodeMacroStream(c.bytes, u"Macro");
    EXPECT_EQ(decoded.error, c.error) << c.what;
    EXPECT_TRUE(decoded.macros.empty()) << c.what;
    // Every error also has a non-empty description.
    EXPECT_FALSE(describeMacroStreamError(c.error).empty());
}

// A total of 31 overruns the 30-byte buffer. A total of 17 is below header plus table, 18. Offset
// 4 points into the header. An action count of 3 needs 12 action bytes where 8 remain, and a name
// length of 1 needs 2 more bytes. A total of 26 cuts the second action off, and 0x07D1 is 2001
// actions.
INSTANTIATE_TEST_SUITE_P(
    Streams, MacroStreamRefused,
    ::testing::Values(
        BadStream{"empty", {}, MacroStreamError::TooShort},
        BadStream{"15 bytes", firstBytes(15), MacroStreamError::TooShort},
        BadStream{"no magic", with(0, {0x55, 0xAA}), MacroStreamError::NoMagic},
        BadStream{"erased area", Bytes(64, 0xFF), MacroStreamError::NoMagic},
        BadStream{"total beyond the bytes", with(2, {31, 0}), MacroStreamError::TooShort},
        BadStream{"101 macros", with(4, {101, 0}), MacroStreamError::TooManyMacros},
        BadStream{"total smaller than the table", with(2, {17, 0}), MacroStreamError::BadTotalSize},
        BadStream{"offset into the header", with(16, {0x04, 0x00}),
                  MacroStreamError::OffsetOutOfRange},
        BadStream{"offset past the end", with(16, {0xFF, 0xFF}),
                  MacroStreamError::OffsetOutOfRange},
        BadStream{"actions past the end", with(18, {0x03, 0x00}),
                  MacroStreamError::BlockOutOfRange},
        BadStream{"name past the end", with(21, {0x01}), MacroStreamError::BlockOutOfRange},
        BadStream{"actions past the declared total", with(2, {26, 0}),
                  MacroStreamError::BlockOutOfRange},
        BadStream{"2001 actions", with(18, {0xD1, 0x07}), MacroStreamError::TooManyActions}));

TEST(MacroStream, ReadsOnlyUpToTheDeclaredTotal) {
    Bytes area = validStream();
    area.resize(4096, 0xEE);  // the rest of the keyboard's macro area
    const DecodedMacroStream decoded = decodeMacroStream(area, u"Macro");
    // Only the declared 30 bytes are read, so the 0xEE fill beyond them does not disturb decoding.
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.macros.size(), 1u);
    EXPECT_EQ(decoded.macros[0].actions.size(), 2u);
}

}  // namespace
}  // namespace tessera
