#pragma once
// The in-memory profile: the key entries of the keyboard's three on-board profiles (four
// blocks of 512, block 3 carried but unused), the macros, and the texts of launch-program
// and text-block assignments. One instance lives for the whole run, guarded by
// a WorkingProfileStore; profile files are its byte image (ProfileFile.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/keys/KeyEntry.h"
#include "core/macros/MacroRecord.h"
#include "core/profiles/ProfileFileHeader.h"

namespace tessera {

// The text owned by one key entry (same index). Empty slots hold nothing; a held text may
// be empty and still takes its terminator's two bytes.
class StringSlot {
  public:
    bool empty() const { return !held_; }
    const std::u16string& text() const { return text_; }
    // Bytes of the text with its terminating zero; 0 for an empty slot.
    std::uint32_t byteLength() const {
        return held_ ? static_cast<std::uint32_t>(2 * (text_.size() + 1)) : 0;
    }

  private:
    friend class WorkingProfile;
    std::u16string text_;
    bool held_ = false;
};

class WorkingProfile {
  public:
    // An empty profile: all entries 0 except the G-key identity codes of block 0, no macros,
    // no texts.
    WorkingProfile();

    // Back to the empty profile.
    void clear();

    std::array<KeyEntry, kKeyTableEntries> entries;
    std::vector<MacroRecord> macros;  // at most 100
    // Carried unchanged from a loaded file; fixed values otherwise.
    KeyTableHeaderBytes keyTableHeader = KeyTableHeader;

    const StringSlot& slot(std::size_t index) const { return slots_[index]; }
    void setSlotText(std::size_t index, std::u16string text);
    void releaseSlot(std::size_t index);
    // Running total of the byte lengths of every held text, whatever its entry's kind.
    std::uint32_t stringBytes() const { return stringBytes_; }

    // Packs the texts of the kind-3 and kind-6 entries, in entry order, into a string area
    // and stores each text's offset in its entry's value. The area is stringBytes() long
    // (zero where no text was written), plus two bytes for each such entry whose slot holds
    // nothing: it gets an empty text, so that every offset in a file points at a text.
    std::vector<std::uint8_t> packStringArea();

  private:
    std::vector<StringSlot> slots_;
    std::uint32_t stringBytes_ = 0;
};

// The copy of the working profile taken under WorkingProfileStore::lockApplySnapshot() before every
// write to the keyboard; kind-3 and kind-6 values are the texts' packed offsets.
using ApplySnapshot = WorkingProfile;

ApplySnapshot makeApplySnapshot(const WorkingProfile& profile);

// True for the entry kinds that own a text in the string area.
bool ownsText(const KeyEntry& entry);

}  // namespace tessera
