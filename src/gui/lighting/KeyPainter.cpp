/*
 * Paints the user-defined effect key by key and keeps an undo history of it. Each paint and each
 * base-colour change takes the profile's painted keys before and after, sends the change through
 * the transaction queue and pushes a KeyPaintStep onto steps_. The step reaches restore, which
 * puts a snapshot back in the model, resyncs the base-colour picker and the buttons, and writes
 * it. keysCleared_ lets clearPreviewColours skip a clear the buttons already show.
 */
#include "gui/lighting/KeyPainter.h"

#include <QAction>
#include <QComboBox>

#include "core/lighting/ColourButtons.h"
#include "core/lighting/LightingTransaction.h"
#include "gui/lighting/KeyPaintStep.h"
#include "gui/lighting/LightingPanelCommon.h"
#include "gui/lighting/LightingPanelControls.h"
#include "gui/lighting/LightingTransactionQueue.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/widgets/ColourPickerButton.h"

namespace tessera {

KeyPainter::KeyPainter(MainWindowContext& context, LightingPanelControls& controls,
                       LightingTransactionQueue& queue, QObject* parent)
    : QObject(parent), context_(context), controls_(controls), queue_(queue) {
    connect(controls_.baseColour, &ColourPickerButton::colourChosen, this,
            [this](const QColor& c) { onBaseColour(fromQColor(c)); });

    // Both actions are parented to this object but added to the main window, so with
    // Qt::WindowShortcut their shortcuts work anywhere in that window.
    undo_ = new QAction(this);
    undo_->setObjectName(QStringLiteral("lightingUndo"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = new QAction(this);
    redo_->setObjectName(QStringLiteral("lightingRedo"));
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo_, redo_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        context_.window.addAction(action);
    }
    // Only while the panel is open: a closed panel changes nothing unseen.
    connect(undo_, &QAction::triggered, this, [this] {
        if (lightingPanelOpen(context_)) steps_.undo();
    });
    connect(redo_, &QAction::triggered, this, [this] {
        if (lightingPanelOpen(context_)) steps_.redo();
    });
}

bool KeyPainter::userEffectListed() const {
    // With no selection currentIndex is -1, and the index >= 0 test keeps that from ever counting
    // as the user-defined row.
    const int index = controls_.effects->currentIndex();
    return index >= 0 &&
           index == context_.lighting.effectTable().effectListIndex(kUserDefinedEffect);
}

void KeyPainter::clearKeyButtons() {
    context_.controls.keys().clearKeyColours();
    keysCleared_ = true;
}

void KeyPainter::paintKeyButtons() {
    const int p = selectedProfile(context_);
    for (const ColourButton& button : colourButtons()) {
        context_.controls.keys().showKeyColour(
            button.controlId, toQColor(context_.colours.buttonColour(p, button.controlId)));
    }
    keysCleared_ = false;
}

void KeyPainter::showPreviewColours(std::span<const KeyButtonPanel::KeyLight> lights) {
    context_.controls.keys().showKeyColours(lights);
    keysCleared_ = false;
}

void KeyPainter::clearPreviewColours() {
    // Skips the repaint when the buttons already show no colour.
    if (!keysCleared_) clearKeyButtons();
}

void KeyPainter::paintKey(int controlId) {
    if (!lightingPanelOpen(context_)) return;
    const int p = selectedProfile(context_);
    // The snapshot is taken before the model changes so the step can put it back. An empty
    // transaction means nothing changed, and then no button, write or step follows.
    PaintedKeys before = context_.colours.paintedKeys(p);
    LightingTransaction transaction = context_.colours.paintKey(p, controlId, userEffectListed());
    if (transaction.empty()) return;
    const QColor colour = toQColor(context_.colours.buttonColour(p, controlId));
    // The key, and the right Win key with the Fn key whose slot it shares.
    const int slot = colourButtons()[static_cast<std::size_t>(colourButtonIndex(controlId))].slot;
    for (const ColourButton& button : colourButtons()) {
        if (button.slot == slot) context_.controls.keys().showKeyColour(button.controlId, colour);
    }
    queue_.send(std::move(transaction));
    pushStep(tr("Paint key"), std::move(before));
}

void KeyPainter::onBaseColour(Colour colour) {
    const int p = selectedProfile(context_);
    PaintedKeys before = context_.colours.paintedKeys(p);
    LightingTransaction upload = context_.colours.recolourBaseKeys(p, colour);
    if (upload.empty()) return;
    // The buttons are repainted only when they show the page; the write and the step go ahead
    // either way.
    if (lightingPanelOpen(context_) && userEffectListed()) paintKeyButtons();
    queue_.send(std::move(upload));
    pushStep(tr("Base colour"), std::move(before));
}

void KeyPainter::pushStep(const QString& text, PaintedKeys before) {
    // The after-snapshot comes from the profile stored in `before`, so both halves of a step
    // belong to one profile; QUndoStack owns the step.
    PaintedKeys after = context_.colours.paintedKeys(before.profile);
    steps_.push(new KeyPaintStep(text, std::move(before), std::move(after),
                                 [this](const PaintedKeys& keys) { restore(keys); }));
}

void KeyPainter::restore(const PaintedKeys& keys) {
    // The history belongs to the page of the profile it was made on.
    if (keys.profile != selectedProfile(context_)) return;
    // The model is set back first so the picker and the buttons read the restored page; the write
    // goes out last.
    LightingTransaction writes = context_.colours.restorePaintedKeys(keys);
    controls_.baseColour->setColour(toQColor(context_.colours.settings().baseColour));
    if (lightingPanelOpen(context_) && userEffectListed()) paintKeyButtons();
    queue_.send(std::move(writes));
}

}  // namespace tessera
