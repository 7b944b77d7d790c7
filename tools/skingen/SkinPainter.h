#pragma once
// Draws the default skin's pictures: the main window in each state, its shape mask, the
// arrow sheet, the lighting panel's bitmaps, the progress frames and the tray icons.

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "MainLayout.h"

class QPainter;

namespace skingen {

enum class Face { Normal, Hover, Pressed, Disabled, ColourOff, ColourOn };

class SkinPainter {
  public:
    // `controls` carry the positions read back from the layout file.
    explicit SkinPainter(std::vector<ControlSpec> controls);

    QImage window(Face face) const;
    QImage mask() const;
    // Another window's pictures: its size and background, the same looks for its controls.
    QImage window(QSize size, Face face, const std::function<void(QPainter&)>& background) const;
    static QImage mask(QSize size, int cornerRadius);
    QImage arrowSheet(const std::vector<ArrowSpec>& arrows, QSize size) const;

    static QImage toggle(QSize size, bool on);
    enum class Direction { Left, Right, Up, Down, Outward, Inward };
    static QImage direction(QSize size, Direction d, bool pressed);
    static QImage swatch(QSize size, QColor colour, bool selected);
    static QImage tool(QSize size, int which, bool pressed);
    static QImage slider(QSize size, int position, bool speed);
    static QImage progress(QSize size, int frame);
    // The tray icons (128 no keyboard, 141 keyboard, 142 busy), drawn at `size` pixels; 141
    // is also the program's icon for the desktop.
    static QImage trayIcon(int id, int size = 64);

    // Another skinned dialog in the main window's style: the body of `size` with a title
    // separator, `cards` as raised panels, and every control in the face `faceOf` picks.
    static QImage dialog(QSize size, const std::vector<QRectF>& cards,
                         const std::vector<ControlSpec>& controls,
                         const std::function<Face(const ControlSpec&)>& faceOf);

  private:
    void paintChrome(class QPainter& p) const;
    static void paintControl(QPainter& p, const ControlSpec& c, Face face);

    std::vector<ControlSpec> controls_;
};

}  // namespace skingen
