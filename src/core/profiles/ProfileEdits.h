#pragma once
// The user's edits: what the working profile holds that the keyboard's image does not. Each
// key entry belongs to the block of its on-board profile, so an edit stays with the profile
// it was made in whichever profile the keyboard has active; the macros are shared by all
// three. An outside change re-reads the image and the edits are laid on the new image.

#include <array>
#include <cstddef>
#include <vector>

#include "core/profiles/WorkingProfile.h"

namespace tessera {

struct ProfileEdits {
    std::vector<std::size_t> entries;  // key entries (with their texts) that differ
    bool macros = false;               // the macro list differs
    int macroChanges = 0;              // macros added, removed or changed

    bool empty() const { return entries.empty() && !macros; }
    // Changes as the user counts them: keys and macros.
    int count() const { return static_cast<int>(entries.size()) + macroChanges; }
    bool touchesProfile(int p) const;
};

// What `working` changes on `image` (blocks 0..2 and the macros).
ProfileEdits editsBetween(const WorkingProfile& image, const WorkingProfile& working);

// `image` with `edits` taken from `working` laid over it.
void layEdits(const WorkingProfile& working, const ProfileEdits& edits, WorkingProfile& image);

}  // namespace tessera
