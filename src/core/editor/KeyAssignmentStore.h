#pragma once
// Storing what one key does into the working profile: the key editor's Apply and the
// command-line tool's `key` command both go through here, so that both release the key's
// text and keep its mark the same way.

#include <cstddef>
#include <cstdint>

namespace tessera {

class WorkingProfile;

// Sets kind, aux and value of entry `index` (profile x 512 + slot); mark and reserved stay.
// The key's text is released, except for a launch-program or text entry, which keeps it.
// The caller holds the working profile's lock.
void storeKeyAssignment(WorkingProfile& working, std::size_t index, std::uint16_t kind,
                        std::uint16_t aux, std::uint32_t value);

}  // namespace tessera
