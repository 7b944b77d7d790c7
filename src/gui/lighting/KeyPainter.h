#pragma once
// Per-key painting of the user-defined effect: a key button clicked while the panel is open
// takes the tool's colour, a new base colour recolours the keys that follow it, and the key
// buttons show the selected profile's colour page (or the preview's colours, or nothing).
// Each paint stroke and each base-colour change is one step to undo (Ctrl+Z) and redo
// (Ctrl+Shift+Z, Ctrl+Y) while the panel is open; undo and redo write what they put back, as
// every change of the panel is written at once. Loading the page anew ends the history.

#include <QObject>
#include <QUndoStack>
#include <span>

#include "core/lighting/Colour.h"
#include "core/lighting/KeyColourModel.h"
#include "gui/mainwindow/KeyButtonPanel.h"

class QAction;

namespace tessera {

class LightingPanelControls;
class LightingTransactionQueue;
struct MainWindowContext;

class KeyPainter : public QObject {
    Q_OBJECT
  public:
    KeyPainter(MainWindowContext& context, LightingPanelControls& controls,
               LightingTransactionQueue& queue, QObject* parent);

    // A key button (or Fn) clicked while the panel is open.
    void paintKey(int controlId);
    // The key buttons show the selected profile's page.
    void paintKeyButtons();
    // The key buttons show no colour.
    void clearKeyButtons();
    // The preview's colours, and no colour unless the buttons show none already.
    void showPreviewColours(std::span<const KeyButtonPanel::KeyLight> lights);
    void clearPreviewColours();
    // The list shows the user-defined effect.
    bool userEffectListed() const;

    // The page was loaded anew (a mode, a profile, the defaults): nothing before can be undone.
    void forgetSteps() { steps_.clear(); }
    const QUndoStack& steps() const { return steps_; }

  private:
    void onBaseColour(Colour colour);
    void restore(const PaintedKeys& keys);
    void pushStep(const QString& text, PaintedKeys before);

    MainWindowContext& context_;
    LightingPanelControls& controls_;
    LightingTransactionQueue& queue_;
    QUndoStack steps_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    bool keysCleared_ = false;  // the key buttons show no colour since the last clear
};

}  // namespace tessera
