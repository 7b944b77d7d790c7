#pragma once
// The effect preview on the on-screen keyboard: while the panel is open and the window shown,
// a timer animates the selected effect on the key buttons.

#include <QObject>
#include <QTimer>
#include <array>

#include "core/lighting/preview/EffectPreview.h"
#include "gui/mainwindow/KeyButtonPanel.h"

namespace tessera {

class KeyPainter;
struct MainWindowContext;

class EffectPreviewAnimation : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFirstMs = 100;
    static constexpr int kPeriodMs = 50;

    EffectPreviewAnimation(MainWindowContext& context, KeyPainter& painter, QObject* parent);

    // The effect or its settings changed: the animation starts over.
    void restart() { preview_.restartPreview(); }
    // Runs the timer while the panel is open and the window shown, stops it otherwise.
    void updateTimer();
    bool running() const { return timer_.isActive(); }
    // One tick (the timer's work).
    void tick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainWindowContext& context_;
    KeyPainter& painter_;
    QObject* window_;  // the main window, compared only: it outlives the context
    EffectPreview preview_;
    // The preview's colours as handed to the key buttons, kept to spare an allocation a tick.
    std::array<KeyButtonPanel::KeyLight, EffectPreview::kPaintedButtons> lights_{};
    QTimer timer_;
};

}  // namespace tessera
