#pragma once
// Shows the lighting state in the panel's controls: every control after a read (the effect
// list, sliders, colours, swatches, tools, report rate, switch), which controls the effect
// shows and where the direction buttons stand, the RGB boxes, the captions' language.

namespace tessera {

class KeyPainter;
class LightingPanelControls;
class ReportRateAndFlipView;
class UserModeTools;
struct MainWindowContext;

class LightingPanelPresenter {
  public:
    LightingPanelPresenter(MainWindowContext& context, LightingPanelControls& controls,
                           ReportRateAndFlipView& deviceSettings, UserModeTools& userModes,
                           KeyPainter& painter);

    // Sets every control from the lighting state and the keyboard's effect list.
    void refresh();
    // Captions and effect names in language `index`.
    void applyLanguage(int index);
    // Shows the controls of the panel's state and effect; places the direction buttons.
    void applyVisibility();
    void showDirectionPictures();
    // The RGB boxes show the colour they stand for, except one being typed in.
    void showRgb();

  private:
    void placeDirection();

    MainWindowContext& context_;
    LightingPanelControls& controls_;
    ReportRateAndFlipView& deviceSettings_;
    UserModeTools& userModes_;
    KeyPainter& painter_;
};

}  // namespace tessera
