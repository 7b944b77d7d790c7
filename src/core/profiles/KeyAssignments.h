#pragma once
// What the main window does with the key assignments of the active on-board profile: the
// pending-changes state behind its Apply button, the apply, the reset to defaults, the write
// of assignments and macros to the keyboard, and the colour-selection marks.
//
// Lock order: the working profile, then the apply snapshot, then the device link's
// sequence lock. applyToKeyboard, writeAssignments and resetKeysToDefault talk to the
// keyboard: the program runs them on its transaction thread, never on the window's. The
// pending-changes state is set from both threads (the key editor on the window's, apply on
// the transaction thread). Questions and messages go through the context's Prompter, and
// what the windows show through its ProfileWindows; both reach the window's thread themselves.

#include <atomic>
#include <optional>
#include <string_view>

#include "core/profiles/ProfileContext.h"

namespace tessera {

struct ProfileEdits;

class KeyAssignments {
  public:
    explicit KeyAssignments(ProfileContext& context) : context_(context) {}

    // Set by every stored key or macro change, cleared by a successful apply; the main
    // window's Apply button follows it (ProfileWindows::pendingChangesChanged).
    bool pendingChanges() const { return pending_.load(); }
    void setPendingChanges(bool pending);

    // Apply: with pending changes, writeAssignments(false). True when nothing was pending or
    // the write went well.
    bool applyToKeyboard();

    // Builds the apply snapshot and writes, in one transaction, the macros and the active
    // profile's layer, or all three layers: with allLayers, while an earlier write of all
    // three has not reached the keyboard, when an edit touches another profile, or when the
    // macros changed and another profile's keys play macros. Layers and a macro
    // area that were not read whole are written only after a question that names them
    // ("PROFILE_KEYS_OVERWRITE_PROMPT", "PROFILE_MACROS_OVERWRITE_PROMPT"); No sends nothing.
    // Shows "EXTRA_MACRO_TOO_LONG" (nothing sent), "EXTRA_PROFILE_SPACE_TIGHT" (sent without
    // names) or "MAIN_NO_ACTIVE_PROFILE" (nothing sent). A write that fails anywhere shows
    // "MAIN_WRITE_FAILED", reads the keyboard again and keeps the edits pending over what it
    // holds. On success nothing is pending and the active profile's cache file (when it
    // exists) follows; a cache file that cannot be saved says so ("MAIN_CACHE_WRITE_FAILED").
    // True on success.
    bool writeAssignments(bool allLayers);
    // The last writeAssignments began to send (it was not stopped before: an answer No, no
    // active profile, macros too long).
    bool lastWriteSent() const { return lastWriteSent_; }

    // Restore defaults: after "MAIN_PROMPT_DEFAULT" is answered Yes, clears the entries of the
    // 105 key buttons and of the nine G buttons (bankB: bank B's) of the active profile, then
    // applies. False when the question is answered No or the apply fails.
    bool resetKeysToDefault(bool bankB);

    // A click on a key button or G button in colour-selection mode: flips the mark of the
    // button's entry (by button row; G buttons 0..8, 9..17 in bank B) in the active profile's
    // block and sets PendingChanges. The button's new state (selected or not); empty for a
    // control that is no key button or while the active profile is unknown.
    std::optional<bool> flipMark(int controlId, bool bankB);

    // The "Switch" button: turns ColourSelectionMode over and returns the language key of its
    // new caption.
    std::string_view switchColourSelectionMode();
    // ColourSelectionMode: the key buttons show colour marks instead of functions.
    bool colourSelectionMode() const { return colourSelectionMode_.load(); }
    void setColourSelectionMode(bool on) { colourSelectionMode_ = on; }

  private:
    // After a failed write: the keyboard's image is read again and `edits` laid over it.
    void rereadKeepingEdits(const ProfileEdits& edits);

    ProfileContext& context_;
    bool allLayersPending_ = false;
    bool lastWriteSent_ = false;
    std::atomic<bool> pending_{false};
    std::atomic<bool> colourSelectionMode_{false};
};

}  // namespace tessera
