/*
 * Builds the colour-button list once, on the first call, and searches it by control id.
 */
#include "core/lighting/ColourButtons.h"

namespace tessera {

const std::array<ColourButton, kColourButtons>& colourButtons() {
    static const std::array<ColourButton, kColourButtons> buttons = [] {
        std::array<ColourButton, kColourButtons> all{};
        std::size_t i = 0;
        for (const KeyButton& key : KeyButtonTable) {
            // The index i stays inside the array only while KeyButtonTable and GKeyButtonTable
            // hold kKeyButtons and kGKeyButtons entries, as kColourButtons assumes.
            all[i++] = {key.controlId, key.position, true, true};
        }
        all[i++] = {kFnControlId, kFnColourSlot, true, true};
        for (int id : GKeyButtonTable) all[i++] = {id, kGKeyColourSlot, false, false};
        return all;
    }();
    return buttons;
}

int colourButtonIndex(int controlId) {
    const auto& buttons = colourButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // A linear search on every call, where the first match wins.
        if (buttons[i].controlId == controlId) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tessera
