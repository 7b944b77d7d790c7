/*
 * An undo step for a key painting change that swaps the painted keys before and after the change
 * through the restore callback.
 */
#include "gui/lighting/KeyPaintStep.h"

namespace tessera {

KeyPaintStep::KeyPaintStep(const QString& text, PaintedKeys before, PaintedKeys after,
                           Restore restore)
    : QUndoCommand(text),
      before_(std::move(before)),
      after_(std::move(after)),
      restore_(std::move(restore)) {}

void KeyPaintStep::undo() {
    restore_(before_);
}

void KeyPaintStep::redo() {
    // QUndoStack::push calls redo once, and the change has already been made.
    if (made_) {
        made_ = false;
        return;
    }
    restore_(after_);
}

}  // namespace tessera
