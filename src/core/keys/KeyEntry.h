#pragma once
// The PC-side function of one key: a 16-byte little-endian record kept in the working
// profile, 4 blocks of 512 (block = on-board profile 0..2, block 3 unused; index within a
// block = key slot, 256..273 the G keys).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/keys/KeyTables.h"

namespace tessera {

enum KeyEntryKind : std::uint16_t {
    KIND_DEFAULT = 0,
    KIND_DISABLED = 1,
    KIND_KEY = 2,      // value: key code of a key, modifier, mouse button or wheel step
    KIND_PROGRAM = 3,  // path in the entry's string slot; the keyboard keeps the default
    KIND_MACRO = 4,    // value: macro number; aux: repeat count entered in the editor
    KIND_STOP_MACRO = 5,
    KIND_TEXT = 6,      // text in the entry's string slot; the keyboard disables the key
    KIND_MEDIA = 7,     // value: index into MediaFunctionTable
    KIND_FUNCTION = 8,  // value: keyboard function key 0..10
};

inline constexpr std::size_t kKeyEntryBytes = 16;
inline constexpr int kKeyEntriesPerBlock = 512;
inline constexpr int kKeyEntryBlocks = 4;
inline constexpr int kKeyTableEntries = kKeyEntriesPerBlock * kKeyEntryBlocks;

struct KeyEntry {
    std::uint16_t kind = KIND_DEFAULT;
    std::uint16_t aux = 0;  // G-key identity code, or the macro repeat count
    std::uint32_t value = 0;
    std::uint32_t mark = 0;  // colour-selection mark of a main-window button (by button row)
    std::uint32_t reserved = 0;

    std::array<std::uint8_t, kKeyEntryBytes> encode() const;
    void encodeTo(std::span<std::uint8_t, kKeyEntryBytes> out) const;
    static KeyEntry decode(std::span<const std::uint8_t, kKeyEntryBytes> bytes);

    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

using KeyEntryBlock = std::array<KeyEntry, kKeyEntriesPerBlock>;

// The identity code a G-key slot carries in aux: 0x0301..0x0309 for bank A G1..G9,
// 0x1301..0x1309 for bank B; 0 for every other slot.
std::uint16_t gKeyIdentityCode(KeySlot slot);

// Every entry 0, except aux of the G-key slots, which gets their identity codes.
void resetKeyEntryBlock(std::span<KeyEntry, kKeyEntriesPerBlock> block);
KeyEntryBlock freshKeyEntryBlock();

}  // namespace tessera
