#pragma once
// One step of the key editor's undo history: an assignment change, a macro edit or a whole
// recording, kept as the editor's state before and after it. The change itself has been made
// when the step is pushed; undo and redo put one of the two states back.

#include <QUndoCommand>
#include <functional>
#include <memory>

#include "core/editor/CompositeEditor.h"

namespace tessera {

class KeyEditStep : public QUndoCommand {
  public:
    using State = std::shared_ptr<const CompositeEditor>;
    using Restore = std::function<void(const State&)>;
    // Typing goes in one character at a time: steps of the same non-negative merge id on
    // the same macro (its name, its repeat count) make one step.
    enum MergeId { NoMerge = -1, MacroName = 1, RepeatCount = 2 };

    KeyEditStep(State before, State after, MergeId mergeId, Restore restore);

    int id() const override { return mergeId_; }
    bool mergeWith(const QUndoCommand* other) override;
    void undo() override;
    void redo() override;

  private:
    State before_;
    State after_;
    MergeId mergeId_;
    Restore restore_;
    bool made_ = true;  // the first redo, on the push, finds the change made already
};

}  // namespace tessera
