#pragma once
// The keyboard's command numbers as they travel in byte 3 of a report, for tests that read a
// trace or build reports. Written down here rather than taken from the core, so that a wrong
// number in the core shows up as a failing test.

namespace tessera::test {

inline constexpr int kBegin = 1;  // begin of a framed write
inline constexpr int kEnd = 2;    // end of the frame: the keyboard commits it
inline constexpr int kReadInfo = 3;
inline constexpr int kWriteInfo = 4;
inline constexpr int kReadParam = 5;
inline constexpr int kWriteParam = 6;
inline constexpr int kReadKeymap = 7;
inline constexpr int kWriteKeymap = 8;
inline constexpr int kReadMacro = 9;
inline constexpr int kWriteMacro = 10;
inline constexpr int kReadDefaultKeymap = 15;
inline constexpr int kWriteColors = 17;

}  // namespace tessera::test
