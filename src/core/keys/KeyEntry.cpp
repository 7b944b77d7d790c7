#include "core/keys/KeyEntry.h"

namespace tessera {

namespace {

void putU16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t getU16(const std::uint8_t* in) {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

std::uint32_t getU32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

}  // namespace

std::array<std::uint8_t, kKeyEntryBytes> KeyEntry::encode() const {
    std::array<std::uint8_t, kKeyEntryBytes> bytes{};
    encodeTo(bytes);
    return bytes;
}

void KeyEntry::encodeTo(std::span<std::uint8_t, kKeyEntryBytes> out) const {
    putU16(&out[0], kind);
    putU16(&out[2], aux);
    putU32(&out[4], value);
    putU32(&out[8], mark);
    putU32(&out[12], reserved);
}

KeyEntry KeyEntry::decode(std::span<const std::uint8_t, kKeyEntryBytes> bytes) {
    KeyEntry entry;
    entry.kind = getU16(&bytes[0]);
    entry.aux = getU16(&bytes[2]);
    entry.value = getU32(&bytes[4]);
    entry.mark = getU32(&bytes[8]);
    entry.reserved = getU32(&bytes[12]);
    return entry;
}

std::uint16_t gKeyIdentityCode(KeySlot slot) {
    if (slot < kFirstGKeySlot || slot >= kGKeySlotEnd) return 0;
    const int index = slot - kFirstGKeySlot;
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
