/*
 * Holds two snapshots of the editor and hands one of them to the restore callback on undo or redo.
 * A merge keeps the older before state and takes the newer after state.
 */
#include "gui/keyeditor/KeyEditStep.h"

namespace tessera {

KeyEditStep::KeyEditStep(State before, State after, MergeId mergeId, Restore restore)
    : before_(std::move(before)),
      after_(std::move(after)),
      mergeId_(mergeId),
      restore_(std::move(restore)) {}

bool KeyEditStep::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const KeyEditStep*>(other);
    // Typing into a different macro starts a new step.
    if (next->after_->currentMacro() != after_->currentMacro()) return false;
    after_ = next->after_;
    return true;
}

void KeyEditStep::undo() {
    restore_(before_);
}

void KeyEditStep::redo() {
    if (made_) {
        made_ = false;
        return;
    }
    restore_(after_);
}

}  // namespace tessera
