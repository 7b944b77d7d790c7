/*
 * Keeps each profile's colour page as raw bytes, three per slot in red, green, blue order, and
 * converts between those bytes and Colour values. page exposes one profile's bytes.
 * uploadTransaction turns those bytes into a LightingTransaction of fixed-size colour chunks,
 * while keyColourTransaction builds a transaction for a single slot.
 */
#include "core/lighting/ColourPageImage.h"

#include <algorithm>
#include <vector>

namespace tessera {

namespace {
bool inRange(int profile, int slot) {
    return profile >= 0 && profile < kProfileCount && slot >= 0 && slot < kColourSlots;
}
// Profile p, slot s starts at p * kColourPageBytes + s * 3; each caller range-checks or clamps
// first.
std::size_t indexOf(int profile, int slot) {
    return static_cast<std::size_t>(profile) * kColourPageBytes +
           static_cast<std::size_t>(slot) * 3;
}
}  // namespace

Colour ColourPageImage::colourAt(int profile, int slot) const {
    // Out-of-range reads give 0 (black), and out-of-range writes are ignored.
    if (!inRange(profile, slot)) return 0;
    const std::size_t i = indexOf(profile, slot);
    return makeColour(bytes_[i], bytes_[i + 1], bytes_[i + 2]);
}

void ColourPageImage::setColour(int profile, int slot, Colour colour) {
    if (!inRange(profile, slot)) return;
    const std::size_t i = indexOf(profile, slot);
    bytes_[i] = redOf(colour);
    bytes_[i + 1] = greenOf(colour);
    bytes_[i + 2] = blueOf(colour);
}

std::span<const std::uint8_t, kColourPageBytes> ColourPageImage::page(int profile) const {
    // An invalid profile reads profile 0's page instead.
    if (profile < 0 || profile >= kProfileCount) profile = 0;
    return std::span<const std::uint8_t, kColourPageBytes>(bytes_.data() + indexOf(profile, 0),
                                                           kColourPageBytes);
}

LightingTransaction ColourPageImage::uploadTransaction(int profile) const {
    const auto source = page(profile);
    LightingTransaction transaction;
    for (int n = 0; n < kColourChunks; ++n) {
        const int firstSlot = n * kColourChunkSlots;
        std::vector<std::uint8_t> chunk(kColourChunkSlots * 3, 0);
        // Each chunk starts zero-filled and receives only slots below kColourSlots. A chunk
        // running past the last slot is therefore padded with zeros, and one starting beyond it is
        // sent as all zeros.
        const int slotsWithKeys = std::clamp(kColourSlots - firstSlot, 0, kColourChunkSlots);
        std::copy_n(source.begin() + firstSlot * 3, slotsWithKeys * 3, chunk.begin());
        transaction.colours(firstSlot, std::move(chunk));
    }
    return transaction;
}

LightingTransaction keyColourTransaction(int slot, Colour colour) {
    return LightingTransaction().colours(slot, {redOf(colour), greenOf(colour), blueOf(colour)});
}

}  // namespace tessera
