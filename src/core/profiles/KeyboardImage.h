#pragma once
// The keyboard as last read: the key layers of its three on-board profiles and its macro
// area, each marked read whole, unreadable (damaged or not answered) or not read. The user's
// edits live apart from it, in the working profile (ProfileEdits.h); what was not read whole
// is never written over without a question that names it.

#include <array>
#include <string>
#include <string_view>

#include "core/macros/MacroStream.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera {

class DeviceLink;

enum class AreaRead { NotRead, Whole, Unreadable };

struct KeyboardImage {
    // Blocks 0..2 and the macros as read; an area that was not read whole holds nothing.
    WorkingProfile content;
    std::array<AreaRead, 3> layers{AreaRead::NotRead, AreaRead::NotRead, AreaRead::NotRead};
    AreaRead macros = AreaRead::NotRead;
    // Why the macro area is unreadable: the stream's fault, or None when the keyboard did not
    // answer (macroReadResult).
    MacroStreamError macroError = MacroStreamError::None;
    int macroReadResult = 1;

    bool layersWhole() const;
    bool whole() const { return layersWhole() && macros == AreaRead::Whole; }
    // The profiles (1-based, "1, 3") whose layer could not be read; empty when none.
    std::string unreadableLayerNames() const;
    // After a write the keyboard took: `written` is what it now holds in these areas.
    void wrote(const WorkingProfile& written, const std::array<bool, 3>& layersWritten);
};

// Reads the three key layers and the macro area in one sequence. A layer or a macro area
// that does not answer, or a macro stream that is damaged, is marked unreadable and the
// rest is still read. A macro area without the stream's magic holds no macros only when it
// is blank (never written) and no key of a layer read plays a macro; otherwise it is
// unreadable. Macros without a name in the stream are named namePrefix + position.
KeyboardImage readKeyboardImage(DeviceLink& link, std::u16string_view namePrefix);

// The on-board profiles marked in `profiles`, 1-based as the user counts them: "1, 3".
std::string profileList(const std::array<bool, 3>& profiles);

// True when a key of on-board profile p's block plays a macro.
bool blockPlaysMacros(const WorkingProfile& profile, int p);

}  // namespace tessera
