/*
 * Converts a MacroRecord to and from its fixed-size profile record, with little-endian fields at
 * fixed offsets. encode zeros the whole buffer first, so the name terminator, the padding and the
 * unused action slots come out 0. decode reads the name up to its first zero unit and trusts the
 * stored action count only up to the action limit.
 */
#include "core/macros/MacroRecord.h"

#include <algorithm>

#include "core/platform/LittleEndian.h"

namespace tessera {

namespace {

// 250 two-byte units fill bytes 0..499, which is why cycles sits at 500.
constexpr std::size_t kNameUnits = 250;
constexpr std::size_t kCyclesOffset = 500;
constexpr std::size_t kIsNewOffset = 502;
constexpr std::size_t kPlayModeOffset = 504;
constexpr std::size_t kNumberOffset = 506;
constexpr std::size_t kActionCountOffset = 508;
// 512 + 2000 × 8 = 16512, so the largest action list fills the record exactly.
constexpr std::size_t kActionsOffset = 512;
constexpr std::size_t kActionBytes = 8;

}  // namespace

void MacroRecord::encode(std::span<std::uint8_t, kMacroRecordBytes> out) const {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const std::size_t nameUnits = std::min(name.size(), kMaxMacroNameChars);
    for (std::size_t i = 0; i < nameUnits; ++i) le::put16(&out[2 * i], name[i]);
    // cycles takes one byte; byte 501 keeps the 0 from the fill.
    out[kCyclesOffset] = cycles;
    le::put16(&out[kIsNewOffset], isNew);
    le::put16(&out[kPlayModeOffset], playMode);
    le::put16(&out[kNumberOffset], number);
    const std::size_t count = std::min(actions.size(), kMaxMacroActions);
    le::put16(&out[kActionCountOffset], static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = &out[kActionsOffset + i * kActionBytes];
        le::put32(p, actions[i].delay);
        le::put16(p + 4, actions[i].key);
        le::put16(p + 6, actions[i].isRelease);
    }
}

MacroRecord MacroRecord::decode(std::span<const std::uint8_t, kMacroRecordBytes> in) {
    MacroRecord record;
    // At most 249 units are read, so a name that fills all 250 units with no terminator loses its
    // last unit.
    for (std::size_t i = 0; i < kNameUnits - 1; ++i) {
        const char16_t unit = static_cast<char16_t>(le::u16(&in[2 * i]));
        if (unit == 0) break;
        record.name.push_back(unit);
    }
    record.cycles = in[kCyclesOffset];
    record.isNew = le::u16(&in[kIsNewOffset]);
    record.playMode = le::u16(&in[kPlayModeOffset]);
    record.number = le::u16(&in[kNumberOffset]);
    // The clamp keeps a damaged count from reading past the record; declaredActionCount gives the
    // raw value.
    const std::size_t count = std::min<std::size_t>(declaredActionCount(in), kMaxMacroActions);
    record.actions.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &in[kActionsOffset + i * kActionBytes];
        record.actions[i] = MacroAction{le::u32(p), le::u16(p + 4), le::u16(p + 6)};
    }
    return record;
}

std::uint16_t MacroRecord::declaredActionCount(
    std::span<const std::uint8_t, kMacroRecordBytes> in) {
    return le::u16(&in[kActionCountOffset]);
}

}  // namespace tessera
