#pragma once
// The keyboard picture of the main window drawn as one surface: it lies just above the key
// buttons, lets every mouse event through to them and draws the window's background and every
// key button under it in one paint. Whatever a button asks to repaint reaches the surface,
// which draws the button as it is now; a change of many key colours at once becomes a single
// repaint of one rectangle instead of one repaint per button, so the lighting preview's
// twenty frames a second stay cheap.

#include <QRect>
#include <QWidget>
#include <vector>

namespace tessera {

class CPngButton;

class KeyboardSurface : public QWidget {
    Q_OBJECT
  public:
    // Covers `keys` (children of `window`, placed by the skin, where they stay) and stacks
    // itself just above them.
    KeyboardSurface(QWidget& window, std::vector<CPngButton*> keys);

    // Repaints `area` (in the window's coordinates) with whatever lies in it.
    void repaintArea(const QRect& area);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<CPngButton*> keys_;
};

}  // namespace tessera
