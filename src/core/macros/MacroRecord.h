#pragma once
// A macro as the program keeps it: a named list of timed key, mouse and media actions that
// the keyboard plays when a key assigned to it is pressed. In profile files each macro is a
// fixed 16512-byte record (encode/decode below).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/keys/KeyTables.h"

namespace tessera {

inline constexpr std::size_t kMaxMacros = 100;
inline constexpr std::size_t kMaxMacroActions = 2000;
inline constexpr std::uint32_t kMaxMacroDelayMs = 40000;
inline constexpr std::size_t kMaxMacroNameChars = 249;
inline constexpr std::uint8_t kMinMacroCycles = 1;
inline constexpr std::uint8_t kMaxMacroCycles = 255;
inline constexpr std::uint16_t kFirstMacroNumber = 1;
inline constexpr std::uint16_t kLastMacroNumber = 100;
inline constexpr std::size_t kMacroRecordBytes = 16512;

enum MacroPlayMode : std::uint16_t {
    kPlayOnce = 0,
    kPlayRepeat = 1,
    kPlayUntilPressedAgain = 2,
};

struct MacroAction {
    std::uint32_t delay = 0;  // milliseconds to wait after this action before the next
    KeyCode key = kNoKey;
    std::uint16_t isRelease = 0;  // 0 press, 1 release

    bool operator==(const MacroAction&) const = default;
};

struct MacroRecord {
    std::u16string name;                 // at most 249 characters
    std::uint8_t cycles = 1;             // repeat count 1..255
    std::uint16_t isNew = 0;             // 1 from creation in an editor until applied
    std::uint16_t playMode = kPlayOnce;  // kept on the PC only
    std::uint16_t number = 0;            // 1..100, unique in the list; kind-4 keys refer to it
    std::vector<MacroAction> actions;    // at most 2000

    bool operator==(const MacroRecord&) const = default;

    // The 16512-byte record: name (250 UTF-16 units, zero-terminated) at 0, cycles at 500,
    // isNew 502, playMode 504, number 506, action count 508, actions from 512 (8 bytes
    // each). Names beyond 249 characters and actions beyond 2000 are cut; unused bytes 0.
    void encode(std::span<std::uint8_t, kMacroRecordBytes> out) const;
    // Reads at most 2000 actions and 249 name characters, whatever the record claims.
    static MacroRecord decode(std::span<const std::uint8_t, kMacroRecordBytes> in);
    // The action count the record's bytes declare (it may exceed what a record can hold).
    static std::uint16_t declaredActionCount(std::span<const std::uint8_t, kMacroRecordBytes> in);
};

}  // namespace tessera
