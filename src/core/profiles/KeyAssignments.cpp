/*
 * Carries out the main window's key-assignment actions against the working profile and the
 * keyboard. writeAssignments is the centre of it: it compares the working profile with the image
 * last read from the keyboard and picks which layers to send. It asks before overwriting areas
 * that were not read whole, then plans and sends one transaction. On success it updates the image,
 * clears pending changes and refreshes the cache file. The reset and the mark flip edit the active
 * profile's entries and set pending changes; the reset then applies at once.
 */
#include "core/profiles/KeyAssignments.h"

#include <memory>
#include <mutex>

#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/AssignmentWrite.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileEdits.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

void KeyAssignments::setPendingChanges(bool pending) {
    pending_ = pending;
    // Clearing pending also drops a remembered all-layers write, since nothing is left to send.
    if (!pending) allLayersPending_ = false;  // nothing left to write
    context_.windows.pendingChangesChanged(pending);
}

bool KeyAssignments::applyToKeyboard() {
    // With nothing pending this succeeds without any device traffic.
    if (!pendingChanges()) return true;
    return writeAssignments(false);
}

bool KeyAssignments::writeAssignments(bool allLayers) {
    KeyboardState& keyboard = context_.link.keyboard();
    const auto working = context_.working.lock();
    // When nothing is cached this reads the keyboard while the working lock is held. That follows
    // the lock order: the working profile first, then the link's sequence lock.
    const int active = GetActiveProfileIndex(context_.link);
    if (active < 0) {
        context_.prompter.showMessage(profile_text::kNoActiveProfile);
        return false;
    }
    KeyboardImage& image = working.image();
    // A write of all three profiles that did not reach the keyboard stays one.
    allLayers = allLayers || allLayersPending_;
    // Reset first, so every early return before the send leaves it false.
    lastWriteSent_ = false;
    const ProfileEdits edits = editsBetween(image.content, *working);
    // The active profile's layer; all three when an edit touches another profile or, with the
    // macros changed, another profile's keys play macros by their place in the stream.
    bool others = allLayers;
    // The active profile's layer is always written, so only the other two can switch `others` on.
    // Once it is on, it stays on.
    for (int p = 0; p < 3; ++p) {
        if (p == active) continue;
        others =
            others || edits.touchesProfile(p) || (edits.macros && blockPlaysMacros(*working, p));
    }
    std::array<bool, 3> layers{};
    std::array<bool, 3> unreadLayers{};
    for (int p = 0; p < 3; ++p) {
        layers[p] = others || p == active;
        // A layer counts as unread when it is about to be written and the image did not read it
        // whole. Only those layers are named in the question.
        unreadLayers[p] = layers[p] && image.layers[p] != AreaRead::Whole;
    }
    const std::string unread = profileList(unreadLayers);
    // What the keyboard holds but the program could not read is replaced only with consent,
    // named.
    if (!unread.empty() &&
        !context_.prompter.askYesNoText(
            formatWithText(context_.lang.text(profile_text::kOverwriteUnreadableKeys), unread))) {
        return false;
    }
    if (image.macros != AreaRead::Whole &&
        !context_.prompter.askYesNo(profile_text::kOverwriteUnreadableMacros)) {
        return false;
    }
    // Taken after the working lock and held until return, across the send.
    const auto snapshotLock = context_.working.lockApplySnapshot();
    const auto snapshot = std::make_unique<ApplySnapshot>(makeApplySnapshot(*working));
    // The plan is built from the snapshot alone, with the macro capacity loaded once.
    const AssignmentWritePlan plan = planAssignmentWrite(*snapshot, keyboard.macroCapacity.load(),
                                                         layers, keyboard.defaultLayer());
    if (plan.outcome == AssignmentWriteOutcome::MacrosTooLong) {
        context_.prompter.showMessage(profile_text::kMacroTooLong);
        return false;
    }
    // NoStreamBuffer ends here without a message.
    if (plan.outcome != AssignmentWriteOutcome::Ready) return false;
    // Set before the send, so it stays true even when the send then fails.
    lastWriteSent_ = true;
    const int result = sendAssignmentWrite(context_.link, plan);
    // Shown whether or not the send succeeded.
    if (plan.namesDropped) context_.prompter.showMessage(profile_text::kSpaceTight);
    if (result != kDeviceOk) {
        // Remembers whether more than the active layer was needed. The retry over the re-read
        // image then writes the same set of layers.
        allLayersPending_ = others;
        context_.prompter.showMessage(profile_text::kWriteFailed);
        // The edits were worked out before the send, so laying them over the freshly read image
        // keeps the user's changes pending over whatever the keyboard now holds.
        rereadKeepingEdits(edits);
        setPendingChanges(true);
        return false;
    }
    // The image records what was written, so the next editsBetween compares against it.
    image.wrote(*working, layers);
    setPendingChanges(false);
    // The cache file follows the keyboard, once the keyboard has taken the write.
    EnsureUserFolder(context_.paths);
    const std::string cache = ProfileCachePath(context_.paths, active);
    // Only an existing cache file is rewritten; none is created here.
    if (fileExists(cache) && !SaveWorkingProfile(*working, cache)) {
        context_.prompter.showText(
            formatWithText(context_.lang.text(profile_text::kCacheWriteFailed), cache));
    }
    return true;
}

void KeyAssignments::rereadKeepingEdits(const ProfileEdits& edits) {
    const auto working = context_.working.lock();
    // The image is read with the language's new-macro prefix converted to UTF-16. The link's
    // sequence lock is taken after the working lock, as the lock order requires.
    working.takeImage(
        readKeyboardImage(context_.link, utf8ToUtf16(context_.lang.text("MACRO_NEW_PREFIX"))),
        edits);
    context_.windows.refreshKeyButtons();
}

bool KeyAssignments::resetKeysToDefault(bool bankB) {
    // Checked before asking, so no question appears while no profile is known. It is checked again
    // under the lock, because a failed SetActiveProfileIndex can reset the cache to -1 in the
    // meantime.
    if (GetActiveProfileIndex(context_.link) < 0) {
        context_.prompter.showMessage(profile_text::kNoActiveProfile);
        return false;
    }
    if (!context_.prompter.askYesNo(profile_text::kResetQuestion)) return false;
    {
        const auto working = context_.working.lock();
        const int active = context_.link.keyboard().activeProfileIndex.load();
        if (active < 0) return false;
        auto& entries = working->entries;
        for (int j = 0; j < kGKeyButtons; ++j) {
            // Each entry is reset to a default-constructed KeyEntry. bankB picks which bank's G
            // entries are cleared.
            entries[static_cast<std::size_t>(entryIndexOfButton(active, {true, j}, bankB))] = {};
        }
        for (int i = 0; i < kKeyButtons; ++i) {
            entries[static_cast<std::size_t>(entryIndexOfButton(active, {false, i}, bankB))] = {};
        }
        context_.windows.refreshKeyButtons();
    }
    // The working lock is released before applyToKeyboard, which takes it again in
    // writeAssignments.
    setPendingChanges(true);
    context_.windows.keysReset();
    return applyToKeyboard();
}

std::optional<bool> KeyAssignments::flipMark(int controlId, bool bankB) {
    const std::optional<KeyButtonRef> button = keyButtonOfControl(controlId);
    if (!button) return std::nullopt;
    bool selected = false;
    {
        const auto working = context_.working.lock();
        const int active = context_.link.keyboard().activeProfileIndex.load();
        if (active < 0) return std::nullopt;
        // Bank B's G entries follow bank A's: G row 3 in bank B is entry row 3 + kGKeyButtons. Key
        // button rows are not shifted. The entry is then active * kKeyEntriesPerBlock + row.
        const int row = button->isGKey && bankB ? button->row + kGKeyButtons : button->row;
        KeyEntry& entry =
            working->entries[static_cast<std::size_t>(active * kKeyEntriesPerBlock + row)];
        // Any nonzero mark counts as set and is cleared to 0; a zero mark becomes 1.
        entry.mark = entry.mark != 0 ? 0 : 1;
        selected = entry.mark != 0;
    }
    setPendingChanges(true);
    return selected;
}

std::string_view KeyAssignments::switchColourSelectionMode() {
    const bool on = !colourSelectionMode_.load();
    colourSelectionMode_ = on;
    // The caption key names the new mode: colour mode when it was just turned on, function mode
    // otherwise.
    return on ? profile_text::kColourModeCaption : profile_text::kFunctionModeCaption;
}

}  // namespace tessera
