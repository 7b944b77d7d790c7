#pragma once
// Per-key colours of the user-defined effect and the user lighting modes behind them: the
// colour pages of the three profiles, the base-colour flags, and the loaded mode of the
// selected profile (current mode, tool, paint and base colour). Every change is written to
// that profile's user-mode file at once; what goes to the keyboard is returned as a
// transaction for the caller to send.

#include <array>
#include <string>
#include <string_view>

#include "core/lighting/ColourButtons.h"
#include "core/lighting/ColourPageImage.h"
#include "core/lighting/LightingTransaction.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"

namespace tessera {

// What painting and base-colour changes alter in one profile's loaded mode: the keys'
// colours, their base-colour flags and the base colour. Kept to go back to (undo).
struct PaintedKeys {
    int profile = -1;
    int mode = 0;
    Colour baseColour = 0;
    std::array<Colour, kColourButtons> colours{};
    std::array<bool, kColourButtons> followsBase{};
};

class KeyColourModel {
  public:
    explicit KeyColourModel(PathTable paths) : paths_(std::move(paths)) {}

    // The ten names of the profile's modes, for the user-mode list.
    void loadUserModeNames(int profile);
    // Loads the profile's current mode into the state, its page and the key buttons' flags;
    // returns the upload of the whole page.
    LightingTransaction loadUserMode(int profile);
    // The user-mode list's selection: stores it as the current mode, then loads the mode.
    LightingTransaction selectUserMode(int profile, int index);
    // The user-mode list's edit text: the current mode's new name.
    void renameUserMode(int profile, std::string_view text);
    // The default button: the default file over the profile's file, then names and mode.
    LightingTransaction restoreDefaultUserModes(int profile);

    // A key button (or Fn) clicked with the panel open. Paints only while the user-defined
    // effect is selected and the tool is 0 or 1; returns the 3-byte write of the key.
    LightingTransaction paintKey(int profile, int controlId, bool userEffectSelected);
    // A new base colour: every key that follows it takes it; returns the page upload, or
    // nothing when the colour is unchanged.
    LightingTransaction recolourBaseKeys(int profile, Colour colour);
    // Paint colour and tool: stored in the file, nothing is sent.
    void setPaintColour(int profile, Colour colour);
    void setTool(int profile, int tool);
    // Flags of every page from its colours: a key follows the base colour when its slot holds
    // exactly the base colour.
    void recomputeBaseFlags();

    int currentMode() const { return currentMode_; }
    const UserModeSettings& settings() const { return settings_; }
    const std::array<std::string, kUserModeCount>& modeNames() const { return names_; }
    const ColourPageImage& pages() const { return pages_; }
    bool followsBase(int profile, int controlId) const;
    // The colour a key, G or Fn button shows for the profile's page.
    Colour buttonColour(int profile, int controlId) const;

    PaintedKeys paintedKeys(int profile) const;
    // Puts kept keys back into the page, the flags, the mode settings and the file. Returns
    // what brings the keyboard back: the whole page when the base colour changes, else one
    // write per key whose colour changes. Nothing for another mode than the loaded one.
    LightingTransaction restorePaintedKeys(const PaintedKeys& keys);

  private:
    UserModeFile fileOf(int profile) const { return UserModeFile::ofProfile(paths_, profile); }
    static bool validProfile(int profile) { return profile >= 0 && profile < kProfileCount; }

    PathTable paths_;
    int currentMode_ = 0;
    UserModeSettings settings_;
    std::array<std::string, kUserModeCount> names_;
    ColourPageImage pages_;
    BaseColourFlags flags_{};
};

}  // namespace tessera
