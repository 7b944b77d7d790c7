#pragma once
// Draws the default skin's pictures: the main window in each state, its shape mask, the
// arrow sheet, the lighting panel's bitmaps, the progress frames and the tray icons.

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

#include "MainLayout.h"

namespace skingen {

enum class Face { Normal, Hover, Pressed, Disabled, ColourOff, ColourOn };

class SkinPainter {
  public:
    // `controls` carry the positions read back from the layout file.
    explicit SkinPainter(std::vector<ControlSpec> controls);

    QImage window(Face face) const;
    QImage mask() const;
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

  private:
    void paintChrome(class QPainter& p) const;
    void paintControl(QPainter& p, const ControlSpec& c, Face face) const;

    std::vector<ControlSpec> controls_;
};

}  // namespace skingen
