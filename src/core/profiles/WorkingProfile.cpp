/*
 * Keeps one text slot per key entry and a running byte total of the held texts. packStringArea
 * uses that total to size the string area and to lay out each text-owning entry's offset.
 */
#include "core/profiles/WorkingProfile.h"

#include <span>

#include "core/platform/LittleEndian.h"

namespace tessera {

WorkingProfile::WorkingProfile() : slots_(kKeyTableEntries) {
    clear();
}

void WorkingProfile::clear() {
    entries.fill(KeyEntry{});
    resetKeyEntryBlock(
        std::span<KeyEntry, kKeyEntriesPerBlock>(entries.data(), kKeyEntriesPerBlock));
    macros.clear();
    keyTableHeader = KeyTableHeader;
    for (StringSlot& s : slots_) s = StringSlot{};
    stringBytes_ = 0;
}

void WorkingProfile::setSlotText(std::size_t index, std::u16string text) {
    // Releasing first takes the old text's bytes off the total; "ab" then adds 6, two for each
    // character plus the terminator.
    releaseSlot(index);
    StringSlot& s = slots_[index];
    s.text_ = std::move(text);
    s.held_ = true;
    stringBytes_ += s.byteLength();
}

void WorkingProfile::releaseSlot(std::size_t index) {
    StringSlot& s = slots_[index];
    stringBytes_ -= s.byteLength();
    s = StringSlot{};
}

std::vector<std::uint8_t> WorkingProfile::packStringArea() {
    std::size_t size = stringBytes_;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (ownsText(entries[i]) && slots_[i].empty()) size += 2;
    }
    // The area is zero-filled, so no terminator or empty text has to be written.
    std::vector<std::uint8_t> area(size, 0);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!ownsText(entries[i])) continue;
        const StringSlot& s = slots_[i];
        const std::size_t length = s.empty() ? 2 : s.byteLength();
        for (std::size_t k = 0; k < s.text_.size(); ++k) {
            le::put16(&area[offset + 2 * k], s.text_[k]);
        }
        // Example: entry 5 holding "ab" and entry 9 of kind 6 with an empty slot get offsets 0 and
        // 6, in an area of 8 bytes.
        entries[i].value = static_cast<std::uint32_t>(offset);
        offset += length;
    }
    return area;
}

ApplySnapshot makeApplySnapshot(const WorkingProfile& profile) {
    ApplySnapshot snapshot = profile;
    // The offsets are written into the copy, so the working profile keeps its own values; the
    // returned area is dropped.
    snapshot.packStringArea();
    return snapshot;
}

bool ownsText(const KeyEntry& entry) {
    return entry.kind == KIND_PROGRAM || entry.kind == KIND_TEXT;
}

}  // namespace tessera
