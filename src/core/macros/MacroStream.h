#pragma once
// The keyboard's macro area: every macro of a profile in one stream, written with
// cmdWriteMacro and read back with cmdReadMacro. Little-endian:
//   header (16 bytes): magic 0x55AA, total size, macro count n, names flag, 8 bytes 0;
//   n u16 offsets of the blocks from the stream's start;
//   blocks, packed in list order: action count a, cycles, name length L, a 4-byte actions,
//   then (with names) L UTF-16 units without terminator.
// Stream action: u16 word (bits 0..11 delay / 10, bits 12..14 entry type, bit 15 set for a
// press) and the entry's two bytes b1 b2.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/macros/MacroRecord.h"

namespace tessera {

inline constexpr std::uint16_t kMacroStreamMagic = 0x55AA;
inline constexpr std::size_t kMacroStreamHeaderBytes = 16;
// Sizes and offsets in the stream are 16-bit.
inline constexpr std::size_t kMaxMacroStreamBytes = 65535;

struct MacroStreamSizes {
    std::size_t withNames = 0;
    std::size_t withoutNames = 0;
};

// 16 + 2n + sum(4 + 4a), plus sum(2L) with names. Counts what encodeMacroStream would
// write (at most 2000 actions and 249 name characters per macro).
MacroStreamSizes streamSizes(std::span<const MacroRecord> macros);

// The stream of `macros` in list order. Empty when it would be larger than 65535 bytes,
// which its 16-bit sizes and offsets cannot describe (the keyboard's area is smaller
// anyway: callers compare streamSizes with the capacity first).
std::optional<std::vector<std::uint8_t>> encodeMacroStream(std::span<const MacroRecord> macros,
                                                           bool includeNames);

struct MacroStreamHeader {
    std::uint16_t magic = 0;
    std::uint16_t totalSize = 0;
    std::uint16_t count = 0;
    std::uint16_t namesIncluded = 0;

    bool hasMagic() const { return magic == kMacroStreamMagic; }
};

// The first 16 bytes; empty when fewer are given.
std::optional<MacroStreamHeader> readMacroStreamHeader(std::span<const std::uint8_t> bytes);

// A macro area that was never written: its first 16 bytes are all 0x00 or all 0xFF. Any other
// header without the magic is a damaged stream, not "no macros".
bool isBlankMacroArea(std::span<const std::uint8_t> header);

enum class MacroStreamError {
    None,
    TooShort,          // fewer than 16 bytes, or fewer than the header's total size
    NoMagic,           // the area holds no macros
    TooManyMacros,     // more than 100
    BadTotalSize,      // smaller than the header and offset table it must hold
    OffsetOutOfRange,  // a block offset points outside the stream or into its header
    BlockOutOfRange,   // a block's actions or name run past the stream's end or into the next
    TooManyActions,    // a block with more than 2000 actions
};

struct DecodedMacroStream {
    MacroStreamError error = MacroStreamError::None;
    std::vector<MacroRecord> macros;  // empty unless error is None

    bool ok() const { return error == MacroStreamError::None; }
};

// The macros of a stream: number = position + 1, isNew and playMode 0. A block without a
// name is named namePrefix + position ("MACRO_NEW_PREFIX" of the language table). Reads
// only inside `stream` and inside the header's total size; anything inconsistent is an
// error with no macros.
DecodedMacroStream decodeMacroStream(std::span<const std::uint8_t> stream,
                                     std::u16string_view namePrefix);

// A short English description for logs and the command-line tool.
std::string_view describeMacroStreamError(MacroStreamError error);

}  // namespace tessera
