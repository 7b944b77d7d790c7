/*
 * Writes one key's kind, aux and value into the working profile's entry table, releasing the key's
 * text slot first when the kind needs none.
 */
#include "core/editor/KeyAssignmentStore.h"

#include "core/keys/KeyEntry.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera {

void storeKeyAssignment(WorkingProfile& working, std::size_t index, std::uint16_t kind,
                        std::uint16_t aux, std::uint32_t value) {
    if (kind != KIND_PROGRAM && kind != KIND_TEXT) working.releaseSlot(index);
    KeyEntry& entry = working.entries[index];
    entry.kind = kind;
    entry.aux = aux;
    entry.value = value;
}

}  // namespace tessera
