#pragma once
// The default main window, described once: every control of the main window with its skin
// key, what it looks like and where it sits. `skingen --write-ini` turns this into
// data/Skins/Main.ini; the images are then drawn from the positions Main.ini holds, so an
// edited layout file and the pictures never disagree.

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tessera {
class SkinLayout;
}

namespace skingen {

// What the generator paints for a control. Plain controls (labels, lists, sliders, colour
// buttons) draw themselves; the images only give them a calm surface (Well) or nothing.
enum class Look {
    Key,        // a key cap of the on-screen keyboard, legend in the images
    MacroKey,   // G1..G9: a key cap with an accent edge
    Tab,        // Profile 1..3 (captions drawn by the program)
    Button,     // a rounded push button, caption drawn by the program
    Primary,    // Apply: accent push button, caption drawn by the program
    Rate,       // report-rate button, its rate printed in the images
    TitleIcon,  // menu, help, minimise, close in the title bar
    Indicator,  // Caps, Num, Scroll lock lamps and the macro bank lamp
    Flip,       // flip view toggles
    Logo,       // the brand link in the title bar
    Badge,      // the model badge next to it
    Well,       // a recessed field under a plain control (list, edit, slider, swatch)
    None,       // hidden controls and labels: nothing painted
};

struct ControlSpec {
    QString key;  // key of section "BUTTONINFO"
    Look look;
    QString legend;     // main legend or glyph
    QString sublegend;  // upper legend of a two-legend key, or a unit
    QRect rect;         // position in the layout description
};

struct ArrowSpec {
    QString key;   // key of section "BUTTONINFO2"
    QRect rect;    // the arrow's cell in Arrow.jpg
    bool right;    // points right
    bool pressed;  // the "DOWN" face
    bool flipped;  // the face for the flipped view (number 2)
};

// Where a push button's caption goes when its face carries an icon on the left: the
// program centres the caption there so the two never overlap. Nothing for other controls.
std::optional<QRect> iconCaptionRect(const ControlSpec& c);
// The "CAPTIONINFO" section of a layout file for `controls`, header included.
QStringList captionInfoLines(const std::vector<ControlSpec>& controls);
// A layout file that places an icon button without a caption place would have the program
// write the caption over the icon: the error naming the first such button, or nothing.
QString iconButtonWithoutCaption(const QString& iniPath, const tessera::SkinLayout& ini,
                                 const std::vector<ControlSpec>& placed);

class MainLayout {
  public:
    MainLayout();

    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 680;
    static constexpr int kCornerRadius = 16;
    // Push buttons carry an icon centred this far from their left edge; their caption
    // (section "CAPTIONINFO") starts at kCaptionLeft and keeps kCaptionRight from the right.
    static constexpr int kIconCentre = 16;
    static constexpr int kCaptionLeft = 28;
    static constexpr int kCaptionRight = 6;

    const std::vector<ControlSpec>& controls() const { return controls_; }
    const std::vector<ArrowSpec>& arrows() const { return arrows_; }
    QSize arrowSheetSize() const;

    // The whole layout file: "SCREEN", "BUTTONINFO"/"BUTTONINFO2" and "CAPTIONINFO".
    QString iniText() const;

  private:
    void addKeyboard();
    void addChrome();
    void addLightingPanel();
    void add(const QString& key, Look look, QRect rect, const QString& legend = {},
             const QString& sublegend = {});

    std::vector<ControlSpec> controls_;
    std::vector<ArrowSpec> arrows_;
};

}  // namespace skingen
