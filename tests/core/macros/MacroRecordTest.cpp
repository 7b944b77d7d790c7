/*
 * Tests the fixed-size byte image of one macro record. encode writes the name as UTF-16
 * little-endian from offset 0, the settings at 500..511 and eight-byte actions from 512. decode
 * reads the image back and clamps the name and action counts to the record's limits.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/macros/MacroRecord.h"

namespace tessera {
namespace {

using RecordBytes = std::array<std::uint8_t, kMacroRecordBytes>;

TEST(MacroRecord, FieldsSitAtTheirOffsets) {
    MacroRecord m;
    m.name = u"Ab";
    m.cycles = 9;
    m.isNew = 1;
    m.playMode = kPlayUntilPressedAgain;
    m.number = 0x0102;
    m.actions = {{0x11223344, 0x15C, 1}};
    RecordBytes bytes;
    // Filling with 0xCC first shows that encode writes every byte, padding included.
    bytes.fill(0xCC);
    m.encode(bytes);

    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[2], 'b');
    EXPECT_EQ(bytes[4], 0);  // terminator, and the rest of the name is zero
    EXPECT_EQ(bytes[499], 0);
    EXPECT_EQ(bytes[500], 9);
    EXPECT_EQ(bytes[501], 0);
    EXPECT_EQ(bytes[502], 1);
    EXPECT_EQ(bytes[504], 2);
    EXPECT_EQ(bytes[506], 0x02);
    EXPECT_EQ(bytes[507], 0x01);
    EXPECT_EQ(bytes[508], 1);
    EXPECT_EQ(bytes[510], 0);
    // One action takes eight bytes: the delay as four little-endian bytes, the key code as two,
    // then the release flag and a zero.
    const std::array<std::uint8_t, 8> action{0x44, 0x33, 0x22, 0x11, 0x5C, 0x01, 0x01, 0x00};
    EXPECT_TRUE(std::equal(action.begin(), action.end(), bytes.begin() + 512));
    EXPECT_TRUE(std::all_of(bytes.begin() + 520, bytes.end(), [](auto b) { return b == 0; }));

    EXPECT_EQ(MacroRecord::decode(bytes), m);
}

TEST(MacroRecord, DecodeStaysInsideTheRecord) {
    RecordBytes bytes;
    bytes.fill(0x41);  // a name without terminator, an action count of 0x4141
    const MacroRecord m = MacroRecord::decode(bytes);
    // Decoding stops at kMaxMacroNameChars and kMaxMacroActions, while declaredActionCount still
    // reports the raw count.
    EXPECT_EQ(m.name.size(), kMaxMacroNameChars);
    EXPECT_EQ(m.actions.size(), kMaxMacroActions);
    EXPECT_EQ(MacroRecord::declaredActionCount(bytes), 0x4141);
}

}  // namespace
}  // namespace tessera
