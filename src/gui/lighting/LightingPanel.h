#pragma once
// The lighting panel of the main window and the device settings beside it. The panel opens
// and closes with its switch, reads the keyboard's lighting (at arrival, when the keyboard
// changes it, on a profile button) and shows it, and restores the defaults with the keys.
// Its parts: the controls (LightingPanelControls), what they show (LightingPanelPresenter),
// what they do (LightingPanelHandlers), per-key painting with its undo history
// (KeyPainter), the user modes (UserModeTools), the effect preview (EffectPreviewAnimation),
// the report rate and flip view (ReportRateAndFlipView). Every change goes to the selected
// on-board profile at once, one transaction per change, sent off the window's thread by the
// window's transaction runner.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace tessera {

class EffectPreviewAnimation;
class KeyColourModel;
class KeyPainter;
class LightingBlock;
class LightingPanelControls;
class LightingPanelHandlers;
class LightingPanelPresenter;
class LightingTransactionQueue;
class ReportRateAndFlipView;
class UserModeTools;
struct MainWindowContext;

class LightingPanel : public QObject {
    Q_OBJECT
  public:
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
    bool previewRunning() const;
    // One tick of the effect preview (the timer's work).
    void previewTick();

  signals:
    // A refresh has shown a newly read state.
    void refreshed();

  private:
    // Reads the keyboard's lighting into a copy off the window's thread and takes it over;
    // the user modes too when the read loads them.
    void readAndRefresh(std::function<void(LightingBlock&, KeyColourModel&)> read,
                        bool readsUserModes);
    void setOpen(bool open);
    int listedEffect() const;

    MainWindowContext& context_;
    std::unique_ptr<LightingTransactionQueue> queue_;
    std::unique_ptr<LightingPanelControls> controls_;
    ReportRateAndFlipView* deviceSettings_ = nullptr;
    KeyPainter* painter_ = nullptr;
    EffectPreviewAnimation* preview_ = nullptr;
    UserModeTools* userModes_ = nullptr;
    std::unique_ptr<LightingPanelPresenter> presenter_;
    LightingPanelHandlers* handlers_ = nullptr;
    // The profile whose user modes the panel holds, set when a read that loads them ends;
    // -1 before the keyboard's first arrival.
    int userModesProfile_ = -1;
};

}  // namespace tessera
