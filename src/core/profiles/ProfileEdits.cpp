/*
 * Finds which key entries and macros of the working profile differ from the keyboard image, and
 * lays those differences onto another image. editsBetween compares the three on-board blocks entry
 * by entry, including each entry's text slot. It compares the macro list as a whole and counts
 * macro changes by macro number. layEdits copies only the differing entries and, when the list
 * differs, the whole macro list, so edits carry over onto a freshly read image.
 */
#include "core/profiles/ProfileEdits.h"

#include <algorithm>

namespace tessera {

namespace {

// Only blocks 0..2 are compared, so entries beyond them are never edits.
constexpr std::size_t kEditedEntries = 3 * kKeyEntriesPerBlock;

// An empty slot and a slot holding an empty text count as different.
bool sameSlot(const StringSlot& a, const StringSlot& b) {
    return a.empty() == b.empty() && a.text() == b.text();
}

const MacroRecord* macroNumbered(const std::vector<MacroRecord>& macros, std::uint16_t number) {
    const auto found = std::find_if(macros.begin(), macros.end(),
                                    [number](const MacroRecord& m) { return m.number == number; });
    return found == macros.end() ? nullptr : &*found;
}

}  // namespace

// Entry index i belongs to profile i / kKeyEntriesPerBlock.
bool ProfileEdits::touchesProfile(int p) const {
    return std::any_of(entries.begin(), entries.end(), [p](std::size_t index) {
        return static_cast<int>(index / kKeyEntriesPerBlock) == p;
    });
}

ProfileEdits editsBetween(const WorkingProfile& image, const WorkingProfile& working) {
    ProfileEdits edits;
    for (std::size_t i = 0; i < kEditedEntries; ++i) {
        if (!(image.entries[i] == working.entries[i]) ||
            !sameSlot(image.slot(i), working.slot(i))) {
            edits.entries.push_back(i);
        }
    }
    // For example, image macros {1, 2} and working macros {1 changed, 3} count 1 for the change, 1
    // for the added 3 and 1 for the removed 2, giving 3.
    edits.macros = image.macros != working.macros;
    if (edits.macros) {
        for (const MacroRecord& macro : working.macros) {
            const MacroRecord* before = macroNumbered(image.macros, macro.number);
            if (!before || !(*before == macro)) ++edits.macroChanges;
        }
        for (const MacroRecord& macro : image.macros) {
            if (!macroNumbered(working.macros, macro.number)) ++edits.macroChanges;
        }
        // Only the order changed: still one change to the list.
        edits.macroChanges = std::max(edits.macroChanges, 1);
    }
    return edits;
}

// Slots are released or set one by one so that a text the working profile emptied does not remain
// in the image.
void layEdits(const WorkingProfile& working, const ProfileEdits& edits, WorkingProfile& image) {
    for (const std::size_t i : edits.entries) {
        image.entries[i] = working.entries[i];
        if (working.slot(i).empty()) {
            image.releaseSlot(i);
        } else {
            image.setSlotText(i, working.slot(i).text());
        }
    }
    if (edits.macros) image.macros = working.macros;
}

}  // namespace tessera
