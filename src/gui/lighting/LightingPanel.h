#pragma once
// The lighting panel of the main window and the device settings beside it: the panel switch,
// the effect list, brightness and speed, direction, colours and multi-colour, the colour
// choice swatches, the per-key painting tools and user modes of the user-defined effect, the
// RGB boxes, the report-rate buttons and the flip view. Every control is placed from the main
// skin; every change goes to the selected on-board profile at once, one transaction per
// change, sent off the window's thread by the window's transaction runner. While the panel is
// open and the window shown, the on-screen keyboard animates the selected effect.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <array>
#include <functional>
#include <map>

#include "core/lighting/Colour.h"
#include "core/lighting/LightingTransaction.h"
#include "core/lighting/preview/EffectPreview.h"
#include "gui/mainwindow/KeyButtonPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tessera {

class ColourPickerButton;
class CPngButton;
class KeyColourModel;
class LightingBlock;
class PictureButton;
class PictureSlider;
struct MainWindowContext;

class LightingPanel : public QObject {
    Q_OBJECT
  public:
    static constexpr int kPreviewFirstMs = 100;
    static constexpr int kPreviewPeriodMs = 50;

    // Creates every control on context.window, placed from its skin.
    explicit LightingPanel(MainWindowContext& context);
    ~LightingPanel() override;

    bool isOpen() const;
    // Sets every control from the lighting state and the keyboard's effect list.
    void refresh();
    // Captions and effect names in language `index`.
    void applyLanguage(int index);

    // A keyboard arrived: the arrival read (with the selected profile's user mode), then the
    // refresh. `selectedProfile` must already be the keyboard's active profile.
    void readOnArrival();
    // The keyboard changed its lighting by itself, or the language changed: read and refresh.
    void reread();
    // A profile button switched to `profile`: the panel turns to it (read, refresh, its user
    // modes), and closes when it was open.
    void turnToProfile(int profile);
    // The default button while the panel is open, on the worker of the key reset: the lighting
    // defaults go out before the key assignments are applied.
    void restoreDefaults();

    // 1167 clicked.
    void togglePanel();
    // A key button (or Fn) clicked while the panel is open.
    void paintKey(int controlId);

    // For tests and benchmarks.
    QWidget* control(int controlId) const;
    bool previewRunning() const { return previewTimer_.isActive(); }
    // One tick of the effect preview (the timer's work).
    void previewTick();

  signals:
    // A refresh has shown a newly read state.
    void refreshed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void createReportRateAndFlip();
    template <class Widget>
    Widget* add(int controlId, const char* skinKey);
    QLabel* addLabel(int controlId, const char* skinKey, const QString& resourceText = {});
    PictureButton* addPicture(int controlId, const char* skinKey);
    ColourPickerButton* addColourButton(int controlId, const char* skinKey);
    const QPixmap& picture(const std::string& name) const;
    void show(PictureButton* target, const std::string& name) const;

    // Runs `work` off the window's thread (after a running transaction), then `done`.
    void run(std::function<void()> work, std::function<void()> done);
    // Sends `transaction` to the selected profile; nothing for an empty one.
    void send(LightingTransaction transaction);
    // Reads the keyboard's lighting into a copy off the window's thread and takes it over;
    // the user modes too when the read loads them.
    void readAndRefresh(std::function<void(LightingBlock&, KeyColourModel&)> read,
                        bool readsUserModes);
    void setOpen(bool open);
    void applyVisibility();
    void placeDirection();
    void showDirectionPictures();
    void refreshToolBar();
    void paintKeyButtons();
    void clearKeyButtons();
    void updatePreviewTimer();
    int selectedEffect() const;
    bool userEffectSelected() const;
    int profile() const;

    void onEffectChosen(int listIndex);
    void onBrightnessMoved(int position);
    void onSpeedMoved(int position);
    void onDirection(bool first);
    void onMainColour(Colour colour);
    void onReactiveColour(Colour colour);
    void onMultiColour(bool reactive);
    void onSwatch(int choice);
    void onReportRate(int index);
    void onFlip();
    void applyFlipView(int flip);
    void onPaintColour(Colour colour);
    void onBaseColour(Colour colour);
    void onTool(int tool);
    void onUserModeChosen(int index);
    void onUserModeEdited(const QString& text);
    void onRgbEdited(QLineEdit* edit, const QString& text);
    void onRgbEntered();
    // The colour the RGB boxes stand for: the paint colour in the user-defined effect, the
    // reactive colour in the reactive effects, the main colour otherwise.
    Colour rgbColour() const;
    void showRgb(Colour colour);

    MainWindowContext& context_;
    QObject* window_;  // the main window, compared only: it outlives the context
    std::map<int, QWidget*> controls_;
    QHash<QString, QPixmap> pictures_;
    QPixmap arrowSheet_;

    PictureButton* switch_ = nullptr;
    QComboBox* effects_ = nullptr;
    PictureSlider* brightness_ = nullptr;
    PictureSlider* speed_ = nullptr;
    QLabel* directionLabel_ = nullptr;
    PictureButton* directionFirst_ = nullptr;
    PictureButton* directionSecond_ = nullptr;
    ColourPickerButton* mainColour_ = nullptr;
    ColourPickerButton* reactiveColour_ = nullptr;
    ColourPickerButton* thirdColour_ = nullptr;
    PictureButton* multiColour_ = nullptr;
    PictureButton* reactiveMultiColour_ = nullptr;
    std::array<PictureButton*, 4> swatches_{};
    ColourPickerButton* paintColour_ = nullptr;
    ColourPickerButton* baseColour_ = nullptr;
    PictureButton* toolPaint_ = nullptr;
    PictureButton* toolBase_ = nullptr;
    QComboBox* userModes_ = nullptr;
    std::array<QLineEdit*, 3> rgb_{};
    std::array<CPngButton*, 4> reportRates_{};
    CPngButton* leftArrow_ = nullptr;
    CPngButton* rightArrow_ = nullptr;

    EffectPreview preview_;
    // The preview's colours as handed to the key buttons, kept to spare an allocation a tick.
    std::array<KeyButtonPanel::KeyLight, EffectPreview::kPaintedButtons> previewLights_{};
    QTimer previewTimer_;
    bool keysCleared_ = false;  // the last preview tick left the key buttons without colour
    // Counts the writes sent; a read that saw one queued behind it is stale.
    std::uint64_t writesSent_ = 0;
    // The profile whose user modes the panel holds, set when a read that loads them ends;
    // -1 before the keyboard's first arrival.
    int userModesProfile_ = -1;
};

}  // namespace tessera
