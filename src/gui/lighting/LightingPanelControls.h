#pragma once
// The lighting panel's controls on the main window, each placed from the main skin and named
// "control<id>", hidden until the panel shows it; and the panel's pictures, loaded once from
// the skin folder. The controls that never show are created and kept current all the same.

#include <QHash>
#include <QPixmap>
#include <array>
#include <map>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tessera {

class ColourPickerButton;
class PictureButton;
class PictureSlider;
struct MainWindowContext;

class LightingPanelControls {
  public:
    explicit LightingPanelControls(MainWindowContext& context);

    // The control with that id, or nullptr.
    QWidget* control(int controlId) const;
    // The skin picture `name`, empty when the skin has none.
    const QPixmap& picture(const std::string& name) const;
    // `target` shows the picture `name`.
    void show(PictureButton* target, const std::string& name) const;
    // Every control the panel shows and hides, by id.
    const std::map<int, QWidget*>& all() const { return controls_; }

    PictureButton* panelSwitch = nullptr;
    QComboBox* effects = nullptr;
    PictureSlider* brightness = nullptr;
    PictureSlider* speed = nullptr;
    QLabel* directionLabel = nullptr;
    PictureButton* directionFirst = nullptr;
    PictureButton* directionSecond = nullptr;
    ColourPickerButton* mainColour = nullptr;
    ColourPickerButton* reactiveColour = nullptr;
    ColourPickerButton* thirdColour = nullptr;
    PictureButton* multiColour = nullptr;
    PictureButton* reactiveMultiColour = nullptr;
    std::array<PictureButton*, 4> swatches{};
    ColourPickerButton* paintColour = nullptr;
    ColourPickerButton* baseColour = nullptr;
    PictureButton* toolPaint = nullptr;
    PictureButton* toolBase = nullptr;
    QComboBox* userModes = nullptr;
    std::array<QLineEdit*, 3> rgb{};

  private:
    void loadPictures();
    void createEffectControls();
    void createUserModeControls();
    void createRgbBoxes();
    void createHiddenControls();
    template <class Widget>
    Widget* add(int controlId, const char* skinKey);
    QLabel* addLabel(int controlId, const char* skinKey, const QString& resourceText = {});

    MainWindowContext& context_;
    std::map<int, QWidget*> controls_;
    QHash<QString, QPixmap> pictures_;
};

}  // namespace tessera
