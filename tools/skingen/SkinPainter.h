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

    // Every picture is drawn in layout pixels at `scale` device pixels each (1 or 2).
    QImage window(Face face, qreal scale) const;
    QImage mask(qreal scale) const;
    // Another window's pictures: its size and background, the same looks for its controls.
    QImage window(QSize size, Face face, const std::function<void(QPainter&)>& background,
                  qreal scale) const;
    static QImage mask(QSize size, int cornerRadius, qreal scale);
    QImage arrowSheet(const std::vector<ArrowSpec>& arrows, QSize size, qreal scale) const;

    static QImage toggle(QSize size, bool on, qreal scale);
    enum class Direction { Left, Right, Up, Down, Outward, Inward };
    static QImage direction(QSize size, Direction d, bool pressed, qreal scale);
    static QImage swatch(QSize size, QColor colour, bool selected, qreal scale);
    static QImage tool(QSize size, int which, bool pressed, qreal scale);
    static QImage slider(QSize size, int position, bool speed, qreal scale);
    static QImage progress(QSize size, int frame, qreal scale);
    // The tray icons (128 no keyboard, 141 keyboard, 142 busy), drawn at `size` pixels; 141
    // is also the program's icon for the desktop.
    static QImage trayIcon(int id, int size = 64, qreal scale = 1);

    // Another skinned dialog in the main window's style: the body of `size` with a title
    // separator, `cards` as raised panels, and every control in the face `faceOf` picks.
    static QImage dialog(QSize size, const std::vector<QRectF>& cards,
                         const std::vector<ControlSpec>& controls,
                         const std::function<Face(const ControlSpec&)>& faceOf, qreal scale);

  private:
    void paintChrome(class QPainter& p) const;
    static void paintControl(QPainter& p, const ControlSpec& c, Face face);

    std::vector<ControlSpec> controls_;
};

}  // namespace skingen
