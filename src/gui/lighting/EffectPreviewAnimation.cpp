/*
 * Runs the lighting effect preview on the key buttons with a single-shot timer. The timer is
 * restarted after each tick's work, so ticks never pile up. Showing the window or calling
 * updateTimer starts it, and hiding the window stops it. Each tick turns the current lighting
 * settings into preview colours for the KeyPainter.
 */
#include "gui/lighting/EffectPreviewAnimation.h"

#include <QEvent>

#include "gui/lighting/KeyPainter.h"
#include "gui/lighting/LightingPanelCommon.h"
#include "gui/skin/CBaseDialog.h"

namespace tessera {

EffectPreviewAnimation::EffectPreviewAnimation(MainWindowContext& context, KeyPainter& painter,
                                               QObject* parent)
    : QObject(parent), context_(context), painter_(painter), window_(&context.window) {
    // Single-shot, so a tick that returns early leaves the timer stopped until updateTimer or a
    // Show starts it again.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &EffectPreviewAnimation::tick);
    context_.window.installEventFilter(this);
}

bool EffectPreviewAnimation::eventFilter(QObject* watched, QEvent* event) {
    // The window hides once more while it is being deleted, after its context has gone:
    // a hide only stops the preview and reads nothing else.
    if (watched == window_ && event->type() == QEvent::Hide) timer_.stop();
    // A Show only starts the timer when the lighting panel is also open.
    if (watched == window_ && event->type() == QEvent::Show) updateTimer();
    return QObject::eventFilter(watched, event);
}

void EffectPreviewAnimation::updateTimer() {
    const bool wanted = lightingPanelOpen(context_) && context_.window.isVisible();
    if (!wanted) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        // The first frame comes after kFirstMs (100 ms) and later frames every kPeriodMs (50 ms).
        // An already running timer keeps its schedule.
        timer_.start(kFirstMs);
    }
}

void EffectPreviewAnimation::tick() {
    // Stays asleep until opened or shown.
    if (!lightingPanelOpen(context_) || !context_.window.isVisible()) return;
    const LightingState& state = context_.lighting.state();
    PreviewInput input;
    input.effect = state.effect;
    input.brightness = state.brightness;
    input.speed = state.speed;
    input.direction = state.direction;
    input.colour = state.mainColour;
    input.multiColour = state.multiColour;
    // The preview decides whether this tick brings new colours, clears them or changes nothing.
    switch (preview_.previewTick(input)) {
        case PreviewPaint::Colours:
            // lights_ has room for exactly kPaintedButtons entries, one for each colour the
            // preview paints.
            for (std::size_t i = 0; i < lights_.size(); ++i) {
                const PreviewKeyColour& key = preview_.keyColours()[i];
                lights_[i] = {key.controlId, toQColor(key.colour)};
            }
            painter_.showPreviewColours(lights_);
            break;
        case PreviewPaint::Clear:
            painter_.clearPreviewColours();
            break;
        case PreviewPaint::Keep:
            break;
    }
    timer_.start(kPeriodMs);
}

}  // namespace tessera
