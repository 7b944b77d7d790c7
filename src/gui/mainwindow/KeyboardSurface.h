#pragma once
// The keyboard picture of the main window drawn as one surface: it lies just above the key
// buttons, lets every mouse event through to them and draws the window's background and every
// key button under it in one paint. Whatever a button asks to repaint reaches the surface,
// which draws the button as it is now; a change of many key colours at once becomes a single
// repaint instead of one repaint per button. The unlit keyboard (the background with every
// key's face) is kept as one picture and brought up to date where a face changed, so a frame
// of the lighting preview copies from it what it repaints and draws the key colours, marks and
// captions over it. The picture is kept at the window's device pixel ratio,
// so copying it is a plain copy of pixels and it stays as sharp as the skin's pictures; a
// change of ratio (the window moved to another screen) draws it anew.

#include <QImage>
#include <QRegion>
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
    void repaintArea(const QRegion& area);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // What a key's face in the unlit picture was drawn from; another value means another
    // picture there.
    struct DrawnFace {
        qint64 picture = 0;
        QPoint origin;
        QRect place;  // in the surface's coordinates; empty while the key is hidden
        bool operator==(const DrawnFace&) const = default;
    };
    DrawnFace faceOf(const CPngButton& key) const;
    // The window's shaped background (shared, not copied); null outside a skinned window.
    QImage background() const;
    // Redraws the unlit picture where a key's face is not the one drawn there.
    void updateUnlit();
    void drawUnlit(const QRegion& area);

    std::vector<CPngButton*> keys_;
    QImage unlit_;  // at the device pixel ratio it was drawn for
    qint64 unlitBackground_ = 0;
    std::vector<DrawnFace> drawn_;
};

}  // namespace tessera
