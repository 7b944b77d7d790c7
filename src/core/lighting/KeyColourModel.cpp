/*
 * Keeps the per-key colours of the user-defined effect in step in three places: the in-memory
 * colour pages, the base-colour flags per profile and button, and the profile's user-mode file.
 * Each action updates the page and flags, saves to the file at once, and returns either one key's
 * 3-byte write or the whole page upload. The current mode and its settings (tool, paint and base
 * colour) are held once, for whichever profile loadUserMode filled last.
 */
#include "core/lighting/KeyColourModel.h"

namespace tessera {

void KeyColourModel::loadUserModeNames(int profile) {
    if (!validProfile(profile)) return;
    names_ = fileOf(profile).names();
}

LightingTransaction KeyColourModel::loadUserMode(int profile) {
    if (!validProfile(profile)) return {};
    // The file is read once, and every value below comes from this one snapshot.
    const IniDocument file = fileOf(profile).read();
    currentMode_ = UserModeFile::presentMode(file);
    settings_ = UserModeFile::settings(file, currentMode_);
    const auto& buttons = colourButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Buttons missing from the file keep the page colour and flag they had before.
        if (!buttons[i].inUserModeFile) continue;
        const KeyColourEntry entry = UserModeFile::keyColour(file, currentMode_, buttons[i].slot);
        pages_.setColour(profile, buttons[i].slot, entry.colour);
        // Flags are indexed by button, not by slot, because buttons can share a slot.
        flags_[profile][i] = entry.followsBase;
    }
    return pages_.uploadTransaction(profile);
}

LightingTransaction KeyColourModel::selectUserMode(int profile, int index) {
    if (!validProfile(profile) || index < 0 || index >= kUserModeCount) return {};
    currentMode_ = index;
    // The index is stored in the file first because loadUserMode takes the current mode from the
    // file's present mode.
    fileOf(profile).setPresentMode(index);
    return loadUserMode(profile);
}

void KeyColourModel::renameUserMode(int profile, std::string_view text) {
    if (!validProfile(profile)) return;
    // Only the current mode can be renamed; the list copy and the file change together.
    names_[currentMode_] = std::string(text);
    fileOf(profile).setName(currentMode_, text);
}

LightingTransaction KeyColourModel::restoreDefaultUserModes(int profile) {
    if (!validProfile(profile)) return {};
    // The file is replaced first so that both the names and the mode reload from the defaults.
    copyDefaultUserModeFile(paths_, profile);
    loadUserModeNames(profile);
    return loadUserMode(profile);
}

LightingTransaction KeyColourModel::paintKey(int profile, int controlId, bool userEffectSelected) {
    const int index = colourButtonIndex(controlId);
    // An unknown control gives index -1 and is refused before any state changes.
    if (!userEffectSelected || !validProfile(profile) || index < 0) return {};
    const ColourButton& button = colourButtons()[index];
    if (!button.paintable) return {};
    Colour colour = 0;
    // Tool 1 paints the base colour and flags the key, so later base-colour changes recolour it;
    // tool 0 paints the paint colour and clears the flag; any other tool changes nothing.
    if (settings_.tool == 1) {
        colour = settings_.baseColour;
    } else if (settings_.tool == 0) {
        colour = settings_.paintColour;
    } else {
        return {};
    }
    const bool followsBase = settings_.tool == 1;
    flags_[profile][index] = followsBase;
    pages_.setColour(profile, button.slot, colour);
    fileOf(profile).saveKeyColour(currentMode_, button.slot, colour, followsBase);
    return keyColourTransaction(button.slot, colour);
}

LightingTransaction KeyColourModel::recolourBaseKeys(int profile, Colour colour) {
    // An unchanged colour returns nothing and writes nothing to the file.
    if (!validProfile(profile) || colour == settings_.baseColour) return {};
    settings_.baseColour = colour;
    UserModeFile file = fileOf(profile);
    file.saveSettings(currentMode_, settings_);
    const auto& buttons = colourButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Only flagged keys take the new colour; keys painted with the paint colour keep theirs.
        if (!flags_[profile][i]) continue;
        pages_.setColour(profile, buttons[i].slot, colour);
        // Keys not in the file still change in the page, so the upload carries them.
        if (buttons[i].inUserModeFile)
            file.saveKeyColour(currentMode_, buttons[i].slot, colour, true);
    }
    return pages_.uploadTransaction(profile);
}

void KeyColourModel::setPaintColour(int profile, Colour colour) {
    if (!validProfile(profile)) return;
    settings_.paintColour = colour;
    fileOf(profile).saveSettings(currentMode_, settings_);
}

void KeyColourModel::setTool(int profile, int tool) {
    if (!validProfile(profile)) return;
    settings_.tool = tool;
    fileOf(profile).saveSettings(currentMode_, settings_);
}

// Every profile is compared with the one loaded base colour, so a key painted by hand with exactly
// that colour also becomes flagged.
void KeyColourModel::recomputeBaseFlags() {
    const auto& buttons = colourButtons();
    for (int p = 0; p < kProfileCount; ++p) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            flags_[p][i] = pages_.colourAt(p, buttons[i].slot) == settings_.baseColour;
        }
    }
}

bool KeyColourModel::followsBase(int profile, int controlId) const {
    const int index = colourButtonIndex(controlId);
    return validProfile(profile) && index >= 0 && flags_[profile][index];
}

Colour KeyColourModel::buttonColour(int profile, int controlId) const {
    const int index = colourButtonIndex(controlId);
    // An unknown control gives black, and so does an out-of-range profile, through colourAt.
    if (index < 0) return 0;
    return pages_.colourAt(profile, colourButtons()[index].slot);
}

PaintedKeys KeyColourModel::paintedKeys(int profile) const {
    PaintedKeys keys;
    // An invalid profile leaves profile at -1, which restorePaintedKeys refuses.
    if (!validProfile(profile)) return keys;
    keys.profile = profile;
    keys.mode = currentMode_;
    keys.baseColour = settings_.baseColour;
    const auto& buttons = colourButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        keys.colours[i] = pages_.colourAt(profile, buttons[i].slot);
        keys.followsBase[i] = flags_[profile][i];
    }
    return keys;
}

LightingTransaction KeyColourModel::restorePaintedKeys(const PaintedKeys& keys) {
    // A snapshot of another mode is refused because the page now holds a different mode's colours.
    if (!validProfile(keys.profile) || keys.mode != currentMode_) return {};
    const int profile = keys.profile;
    UserModeFile file = fileOf(profile);
    // A changed base colour is saved first, and it turns the result into a whole-page upload
    // instead of per-key writes.
    const bool baseChanges = keys.baseColour != settings_.baseColour;
    if (baseChanges) {
        settings_.baseColour = keys.baseColour;
        file.saveSettings(currentMode_, settings_);
    }
    LightingTransaction keyWrites;
    const auto& buttons = colourButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int slot = buttons[i].slot;
        const bool colourChanges = keys.colours[i] != pages_.colourAt(profile, slot);
        // Keys whose colour and flag both match are skipped, with no file write.
        if (!colourChanges && keys.followsBase[i] == flags_[profile][i]) continue;
        // Buttons sharing a slot (Fn and the G buttons' slot 125) write it once.
        if (colourChanges && buttons[i].paintable && !baseChanges)
            keyWrites.colours(
                slot, {redOf(keys.colours[i]), greenOf(keys.colours[i]), blueOf(keys.colours[i])});
        // The page and the flag change even for unpaintable buttons, or when the whole page will
        // be sent anyway.
        pages_.setColour(profile, slot, keys.colours[i]);
        flags_[profile][i] = keys.followsBase[i];
        if (buttons[i].inUserModeFile)
            file.saveKeyColour(currentMode_, slot, keys.colours[i], keys.followsBase[i]);
    }
    // Example: same base colour and two changed paintable keys give two 3-byte writes; a changed
    // base colour gives one page upload, whatever the keys.
    return baseChanges ? pages_.uploadTransaction(profile) : keyWrites;
}

}  // namespace tessera
