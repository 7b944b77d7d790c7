#pragma once
// One step of the lighting panel's undo history: a paint stroke or a base-colour change,
// kept as the painted keys before and after it. The change itself has been made and written
// when the step is pushed; undo and redo put one of the two states back and write it.

#include <QUndoCommand>
#include <functional>

#include "core/lighting/KeyColourModel.h"

namespace tessera {

class KeyPaintStep : public QUndoCommand {
  public:
    using Restore = std::function<void(const PaintedKeys&)>;

    KeyPaintStep(const QString& text, PaintedKeys before, PaintedKeys after, Restore restore);

    void undo() override;
    void redo() override;

  private:
    PaintedKeys before_;
    PaintedKeys after_;
    Restore restore_;
    bool made_ = true;  // the first redo, on the push, finds the change made already
};

}  // namespace tessera
