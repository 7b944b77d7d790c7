#pragma once
// The on-screen buttons that show per-key colours: the 105 key buttons (their matrix
// position is their colour slot), the Fn button (slot 116, shared with the right Win key) and
// the nine G buttons (all slot 125). Each keeps a base-colour flag per on-board profile: true
// when the key was painted with the base colour and follows later base-colour changes.

#include <array>

#include "core/keys/KeyTables.h"
#include "core/lighting/LightingRecord.h"

namespace tessera {

struct ColourButton {
    int controlId;
    int slot;
    bool paintable;       // painted by a click; the G buttons only follow the base colour
    bool inUserModeFile;  // slot 125 is neither read nor written by the user-mode file
};

inline constexpr int kColourButtons = kKeyButtons + 1 + kGKeyButtons;
inline constexpr int kFnColourSlot = kFnMatrixPosition;
inline constexpr int kGKeyColourSlot = kGKeyMatrixPosition;

// Key buttons in KeyButtonTable order, then Fn, then G1..G9.
const std::array<ColourButton, kColourButtons>& colourButtons();
// Index into colourButtons(), or -1 for a control that shows no colour.
int colourButtonIndex(int controlId);

using BaseColourFlags = std::array<std::array<bool, kColourButtons>, kProfileCount>;

}  // namespace tessera
