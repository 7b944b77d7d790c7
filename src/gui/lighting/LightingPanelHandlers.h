#pragma once
// What the panel's effect controls do: the effect list, brightness and speed, direction, the
// main and reactive colours with their multi-colour switches, the colour swatches, the paint
// colour and the RGB boxes. Each change goes to the selected profile at once.

#include <QObject>

#include "core/lighting/Colour.h"

class QLineEdit;
class QString;

namespace tessera {

class EffectPreviewAnimation;
class KeyPainter;
class LightingPanelControls;
class LightingPanelPresenter;
class LightingTransactionQueue;
struct MainWindowContext;

class LightingPanelHandlers : public QObject {
    Q_OBJECT
  public:
    LightingPanelHandlers(MainWindowContext& context, LightingPanelControls& controls,
                          LightingTransactionQueue& queue, KeyPainter& painter,
                          EffectPreviewAnimation& preview, LightingPanelPresenter& presenter,
                          QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectEffectControls();
    void connectColourControls();
    void connectRgbBoxes();

    void onEffectChosen(int listIndex);
    void onBrightnessMoved(int position);
    void onSpeedMoved(int position);
    void onDirection(bool first);
    void onMainColour(Colour colour);
    void onReactiveColour(Colour colour);
    void onMultiColour(bool reactive);
    void onSwatch(int choice);
    void onPaintColour(Colour colour);
    void onRgbEdited(QLineEdit* edit, const QString& text);
    void onRgbEntered();

    MainWindowContext& context_;
    LightingPanelControls& controls_;
    LightingTransactionQueue& queue_;
    KeyPainter& painter_;
    EffectPreviewAnimation& preview_;
    LightingPanelPresenter& presenter_;
};

}  // namespace tessera
