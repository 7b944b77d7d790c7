#include "core/profiles/KeyAssignments.h"

#include <memory>
#include <mutex>

#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyCodes.h"
#include "core/platform/FileIo.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/AssignmentWrite.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

void KeyAssignments::setPendingChanges(bool pending) {
    pending_ = pending;
    context_.windows.pendingChangesChanged(pending);
}

bool KeyAssignments::applyToKeyboard() {
    if (!pendingChanges()) return true;
    const auto working = context_.working.lock();
    const int active = GetActiveProfileIndex(context_.link);
    if (active < 0) {
        context_.prompter.showMessage(profile_text::kNoActiveProfile);
        return false;
    }
    EnsureUserFolder(context_.paths);
    const std::string cache = ProfileCachePath(context_.paths, active);
    const bool saved = !fileExists(cache) || SaveWorkingProfile(*working, cache);
    const bool written = writeAssignments(false);
    if (saved && written) setPendingChanges(false);
    return saved && written;
}

bool KeyAssignments::writeAssignments(bool allLayers) {
    KeyboardState& keyboard = context_.link.keyboard();
    const auto working = context_.working.lock();
    const int active = GetActiveProfileIndex(context_.link);
    if (active < 0) {
        context_.prompter.showMessage(profile_text::kNoActiveProfile);
        return false;
    }
    const auto snapshotLock = context_.working.lockApplySnapshot();
    const auto snapshot = std::make_unique<ApplySnapshot>(makeApplySnapshot(*working));
    const AssignmentWritePlan plan = planAssignmentWrite(
        *snapshot, keyboard.macroCapacity.load(), active, allLayers, keyboard.defaultLayer());
    if (plan.outcome == AssignmentWriteOutcome::MacrosTooLong) {
        context_.prompter.showMessage(profile_text::kMacroTooLong);
        return false;
    }
    if (plan.outcome != AssignmentWriteOutcome::Ready) return false;
    const int result = sendAssignmentWrite(context_.link, plan);
    if (plan.namesDropped) context_.prompter.showMessage(profile_text::kSpaceTight);
    if (result != kDeviceOk) context_.prompter.showMessage(profile_text::kWriteFailed);
    return result == kDeviceOk;
}

bool KeyAssignments::resetKeysToDefault(bool bankB) {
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
            entries[static_cast<std::size_t>(entryIndexOfButton(active, {true, j}, bankB))] = {};
        }
        for (int i = 0; i < kKeyButtons; ++i) {
            entries[static_cast<std::size_t>(entryIndexOfButton(active, {false, i}, bankB))] = {};
        }
        context_.windows.refreshKeyButtons();
    }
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
        const int row = button->isGKey && bankB ? button->row + kGKeyButtons : button->row;
        KeyEntry& entry =
            working->entries[static_cast<std::size_t>(active * kKeyEntriesPerBlock + row)];
        entry.mark = entry.mark != 0 ? 0 : 1;
        selected = entry.mark != 0;
    }
    setPendingChanges(true);
    return selected;
}

std::string_view KeyAssignments::switchColourSelectionMode() {
    const bool on = !colourSelectionMode_.load();
    colourSelectionMode_ = on;
    return on ? profile_text::kColourModeCaption : profile_text::kFunctionModeCaption;
}

}  // namespace tessera
