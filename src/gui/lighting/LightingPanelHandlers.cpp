/*
 * Turns each change on the lighting panel's controls into a write for the selected profile, and
 * brings the panel's other controls in line with it. The constructor wires every signal once. Each
 * handler then builds a LightingPanelModel over the current lighting state, lets it produce a
 * LightingTransaction and hands that to the queue. The presenter, key painter and effect preview
 * redraw what the change touches. The RGB boxes feed the same colour handlers as the colour
 * buttons, choosing which one by the current effect.
 */
#include "gui/lighting/LightingPanelHandlers.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "core/lighting/LightingPanelModel.h"
#include "gui/lighting/EffectPreviewAnimation.h"
#include "gui/lighting/KeyPainter.h"
#include "gui/lighting/LightingPanelCommon.h"
#include "gui/lighting/LightingPanelControls.h"
#include "gui/lighting/LightingPanelPresenter.h"
#include "gui/lighting/LightingTransactionQueue.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/PictureSlider.h"

namespace tessera {

LightingPanelHandlers::LightingPanelHandlers(MainWindowContext& context,
                                             LightingPanelControls& controls,
                                             LightingTransactionQueue& queue, KeyPainter& painter,
                                             EffectPreviewAnimation& preview,
                                             LightingPanelPresenter& presenter, QObject* parent)
    : QObject(parent),
      context_(context),
      controls_(controls),
      queue_(queue),
      painter_(painter),
      preview_(preview),
      presenter_(presenter) {
    // The three connect steps run once here; running any of them again would connect each signal a
    // second time, and every change would then be sent twice.
    connectEffectControls();
    connectColourControls();
    connectRgbBoxes();
}

void LightingPanelHandlers::connectEffectControls() {
    LightingPanelControls& c = controls_;
    // The filter lets eventFilter drop wheel events on the effect list before the combo box
    // changes its index.
    c.effects->installEventFilter(this);
    // currentIndexChanged also fires when the index is set by code, which is why the presenter
    // rebuilds this list with its signals blocked.
    connect(c.effects, &QComboBox::currentIndexChanged, this,
            &LightingPanelHandlers::onEffectChosen);
    connect(c.brightness, &PictureSlider::moved, this, &LightingPanelHandlers::onBrightnessMoved);
    connect(c.speed, &PictureSlider::moved, this, &LightingPanelHandlers::onSpeedMoved);
    // Both direction buttons share one handler; the flag tells it which button was pressed.
    connect(c.directionFirst, &PictureButton::clicked, this, [this] { onDirection(true); });
    connect(c.directionSecond, &PictureButton::clicked, this, [this] { onDirection(false); });
}

void LightingPanelHandlers::connectColourControls() {
    LightingPanelControls& c = controls_;
    connect(c.mainColour, &ColourPickerButton::colourChosen, this,
            [this](const QColor& colour) { onMainColour(fromQColor(colour)); });
    // Both multi-colour buttons share onMultiColour; the flag says whether the reactive one was
    // clicked.
    connect(c.multiColour, &PictureButton::clicked, this, [this] { onMultiColour(false); });
    connect(c.reactiveColour, &ColourPickerButton::colourChosen, this,
            [this](const QColor& colour) { onReactiveColour(fromQColor(colour)); });
    connect(c.reactiveMultiColour, &PictureButton::clicked, this, [this] { onMultiColour(true); });
    // Each swatch is connected with its own index, 0 to 3, so swatches must hold at least four
    // buttons.
    for (int i = 0; i < 4; ++i) {
        connect(c.swatches[static_cast<std::size_t>(i)], &PictureButton::clicked, this,
                [this, i] { onSwatch(i); });
    }
    connect(c.paintColour, &ColourPickerButton::colourChosen, this,
            [this](const QColor& colour) { onPaintColour(fromQColor(colour)); });
}

void LightingPanelHandlers::connectRgbBoxes() {
    for (QLineEdit* edit : controls_.rgb) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit](const QString& text) { onRgbEdited(edit, text); });
        // Return or leaving the box sets the colour the effect shows. The window swallows
        // Return as a key press, so the box's filter takes it as it is announced.
        connect(edit, &QLineEdit::editingFinished, this, &LightingPanelHandlers::onRgbEntered);
        edit->installEventFilter(this);
    }
}

// Returning true for a wheel event on the effect list consumes it. Every other event, including
// the Return handled below, passes on to the base filter, so the box still gets the key.
bool LightingPanelHandlers::eventFilter(QObject* watched, QEvent* event) {
    // As the arrow keys, the wheel does not step through the effects: each notch would write.
    if (watched == controls_.effects && event->type() == QEvent::Wheel) return true;
    const auto& rgb = controls_.rgb;
    if (event->type() == QEvent::ShortcutOverride &&
        std::find(rgb.begin(), rgb.end(), watched) != rgb.end()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return may also end editing and fire editingFinished, reaching onRgbEntered twice. The
        // second call returns early because the first cleared every box's modified flag.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) onRgbEntered();
    }
    return QObject::eventFilter(watched, event);
}

// The key buttons are cleared before the model is asked, and repainted only when the state's
// effect is the user-defined one. The preview restarts before the transaction is queued. The RGB
// boxes and the visible controls follow last, as both depend on the effect.
void LightingPanelHandlers::onEffectChosen(int listIndex) {
    painter_.clearKeyButtons();
    LightingPanelModel model(context_.lighting.state());
    LightingTransaction transaction =
        model.onEffectSelected(context_.lighting.effectTable(), listIndex);
    if (context_.lighting.state().effect == kUserDefinedEffect) painter_.paintKeyButtons();
    preview_.restart();
    queue_.send(std::move(transaction));
    presenter_.showRgb();
    presenter_.applyVisibility();
}

void LightingPanelHandlers::onBrightnessMoved(int position) {
    // The slider picture is named by its position: position 3 shows 3.bmp.
    const std::string name = std::to_string(position) + ".bmp";
    controls_.brightness->setPicture(QString::fromStdString(name), controls_.picture(name));
    queue_.send(LightingPanelModel(context_.lighting.state()).onBrightnessSlider(position));
}

void LightingPanelHandlers::onSpeedMoved(int position) {
    // Speed pictures are offset by five from the position, so position 2 shows 7.bmp.
    const std::string name = std::to_string(5 + position) + ".bmp";
    controls_.speed->setPicture(QString::fromStdString(name), controls_.picture(name));
    queue_.send(LightingPanelModel(context_.lighting.state()).onSpeedSlider(position));
}

void LightingPanelHandlers::onDirection(bool first) {
    // The model is asked first; the pictures and the preview follow, and the transaction is queued
    // last.
    LightingTransaction transaction =
        LightingPanelModel(context_.lighting.state()).onDirection(first);
    presenter_.showDirectionPictures();
    preview_.restart();
    queue_.send(std::move(transaction));
}

void LightingPanelHandlers::onMainColour(Colour colour) {
    queue_.send(LightingPanelModel(context_.lighting.state()).onMainColourChosen(colour));
    // The reactive button is set to the same colour, so both colour buttons show the chosen
    // colour, and the multi-colour button is shown as off.
    controls_.reactiveColour->setColour(toQColor(colour));
    controls_.show(controls_.multiColour, multiColourPicture(false));
    presenter_.showRgb();
    preview_.restart();
}

void LightingPanelHandlers::onReactiveColour(Colour colour) {
    queue_.send(LightingPanelModel(context_.lighting.state()).onReactiveColourChosen(colour));
    // Mirrors onMainColour: the main button takes the same colour, and both multi-colour buttons
    // are shown as off.
    controls_.mainColour->setColour(toQColor(colour));
    controls_.show(controls_.multiColour, multiColourPicture(false));
    controls_.show(controls_.reactiveMultiColour, multiColourPicture(false));
    presenter_.showRgb();
    preview_.restart();
}

void LightingPanelHandlers::onMultiColour(bool reactive) {
    LightingPanelModel model(context_.lighting.state());
    queue_.send(reactive ? model.onReactiveMultiColourClicked() : model.onMultiColourClicked());
    // The picture comes from the state's multiColour flag after the model call, and both buttons
    // show it, whichever one was clicked.
    const std::string name = multiColourPicture(context_.lighting.state().multiColour);
    controls_.show(controls_.multiColour, name);
    controls_.show(controls_.reactiveMultiColour, name);
    preview_.restart();
}

void LightingPanelHandlers::onSwatch(int choice) {
    queue_.send(LightingPanelModel(context_.lighting.state()).onColourChoice(choice));
    // All four swatch pictures are redrawn from the one choice.
    const std::array<std::string, 4> pictures = swatchPictures(choice);
    for (std::size_t i = 0; i < controls_.swatches.size(); ++i)
        controls_.show(controls_.swatches[i], pictures[i]);
}

void LightingPanelHandlers::onPaintColour(Colour colour) {
    // The paint colour goes to the key colour model for the selected profile rather than through
    // the queue; only the RGB boxes are redrawn afterwards.
    context_.colours.setPaintColour(selectedProfile(context_), colour);
    presenter_.showRgb();
}

void LightingPanelHandlers::onRgbEdited(QLineEdit* edit, const QString& text) {
    // Text that clampRgbEntry rejects is left as typed; onRgbEntered later refuses to send it.
    const std::optional<int> value = clampRgbEntry(text.toStdString());
    if (!value) return;
    const QString shown = QString::number(*value);
    // When the value's decimal form differs from the text, the box is rewritten with the value.
    // The blocker keeps that setText from raising textChanged and running this handler again.
    if (shown != text) {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
}

void LightingPanelHandlers::onRgbEntered() {
    const auto& rgb = controls_.rgb;
    // Only what the user typed counts, and only numbers: a box left with other text, or a
    // box hidden with the panel, sends nothing.
    if (std::none_of(rgb.begin(), rgb.end(), [](QLineEdit* e) { return e->isModified(); })) {
        return;
    }
    // All three boxes must hold a value. One failure returns before any flag is cleared, so the
    // boxes stay modified and the next Return or focus loss tries again.
    std::array<std::uint8_t, 3> parts{};
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const std::optional<int> value = clampRgbEntry(rgb[i]->text().toStdString());
        if (!value) return;
        parts[i] = static_cast<std::uint8_t>(*value);
    }
    // Flags are cleared before the comparison below, so an unchanged colour is not retried either.
    for (QLineEdit* edit : rgb) edit->setModified(false);
    const Colour colour = makeColour(parts[0], parts[1], parts[2]);
    // A colour equal to the one the boxes already stand for sends nothing, as when the shown value
    // is typed again.
    if (colour == rgbEntryColour(context_)) return;
    // As a colour chosen on the button the effect shows.
    const int effect = context_.lighting.state().effect;
    // Each branch sets the button first and then runs its handler, so the button and the written
    // colour agree. The user-defined effect takes the paint colour, effects that show a reactive
    // colour take that one, and all others take the main colour.
    if (effect == kUserDefinedEffect) {
        controls_.paintColour->setColour(toQColor(colour));
        onPaintColour(colour);
    } else if (showsReactiveColour(effect)) {
        controls_.reactiveColour->setColour(toQColor(colour));
        onReactiveColour(colour);
    } else {
        controls_.mainColour->setColour(toQColor(colour));
        onMainColour(colour);
    }
}

}  // namespace tessera
