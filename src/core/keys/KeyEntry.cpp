/*
 * Serializes one key's assignment to its 16-byte little-endian form and builds blank blocks of 512
 * entries, in which the only non-zero field is aux of slots 256..273, holding their identity
 * codes.
 */
#include "core/keys/KeyEntry.h"

#include "core/platform/LittleEndian.h"

namespace tessera {

std::array<std::uint8_t, kKeyEntryBytes> KeyEntry::encode() const {
    std::array<std::uint8_t, kKeyEntryBytes> bytes{};
    encodeTo(bytes);
    return bytes;
}

// The fields sit at offsets 0, 2, 4, 8 and 12, and decode reads the same layout.
void KeyEntry::encodeTo(std::span<std::uint8_t, kKeyEntryBytes> out) const {
    le::put16(&out[0], kind);
    le::put16(&out[2], aux);
    le::put32(&out[4], value);
    le::put32(&out[8], mark);
    le::put32(&out[12], reserved);
}

KeyEntry KeyEntry::decode(std::span<const std::uint8_t, kKeyEntryBytes> bytes) {
    KeyEntry entry;
    entry.kind = le::u16(&bytes[0]);
    entry.aux = le::u16(&bytes[2]);
    entry.value = le::u32(&bytes[4]);
    entry.mark = le::u32(&bytes[8]);
    entry.reserved = le::u32(&bytes[12]);
    return entry;
}

std::uint16_t gKeyIdentityCode(KeySlot slot) {
    if (slot < kFirstGKeySlot || slot >= kGKeySlotEnd) return 0;
    const int index = slot - kFirstGKeySlot;
    // Example: slot 258 gives 0x0303; slot 267 is index 11, the third key of bank B, and gives
    // 0x1303.
    if (index < kGKeysPerBank) return static_cast<std::uint16_t>(0x0301 + index);
    return static_cast<std::uint16_t>(0x1301 + (index - kGKeysPerBank));
}

void resetKeyEntryBlock(std::span<KeyEntry, kKeyEntriesPerBlock> block) {
    for (KeySlot slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
        block[slot] = KeyEntry{};
        block[slot].aux = gKeyIdentityCode(slot);
    }
}

KeyEntryBlock freshKeyEntryBlock() {
    KeyEntryBlock block;
    resetKeyEntryBlock(block);
    return block;
}

}  // namespace tessera
