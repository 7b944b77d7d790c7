#pragma once
// The base of every skinned dialog: no frame, the background picture painted unscaled (in
// layout pixels; on a dense screen its dense twin, see SkinPictures.h), the window's shape
// cut from the mask picture (white is outside), and a press on the dialog's own surface
// moves the window. The shape is applied twice: as the window's mask (the X11
// shape, and where clicks land) and as the alpha of the painted picture, because a Wayland
// compositor takes a mask for input only and shows the window's pixels as they are. Construct it,
// call setupScreen() before placing controls, and end the program (exit code 0) when it fails; the
// result names the file and reason.

#include <QDialog>
#include <QImage>
#include <QRegion>
#include <QString>

#include "gui/skin/CIniFile.h"
#include "gui/skin/SkinLoadResult.h"

namespace tessera {

class CBaseDialog : public QDialog {
    Q_OBJECT
  public:
    // `iniPath` is the dialog's layout file, `skinFolder` the folder of its pictures.
    CBaseDialog(QWidget* parent, const QString& iniPath, const QString& skinFolder);

    // Reads "Main" and "Mask" of "SCREEN", loads both pictures, sizes the window to the
    // background (keeping its position), applies the shape and leaves the window hidden.
    SkinLoadResult setupScreen();

    const CIniFile& ini() const { return ini_; }
    const QString& skinFolder() const { return skinFolder_; }
    // A file of the skin folder.
    QString skinPath(const QString& name) const;
    const QRegion& shape() const { return shape_; }
    // The background as painted: opaque inside the shape, fully transparent outside; as dense
    // as the picture loaded, its corners cut at that density.
    const QImage& shapedBackground() const { return shaped_; }

    // The window shape from a decoded mask: the union of the non-white runs of each row.
    static QRegion shapeFromMask(const QImage& mask);
    // The window mask for a shape. An empty mask would mean "no mask" (the whole window),
    // so an empty shape masks with a rectangle outside the window: nothing is left.
    static QRegion windowMaskOf(const QRegion& shape);

    // Releases the background and the mask (OK does this, as the dialog closes).
    void releaseImages();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    CIniFile ini_;
    QString skinFolder_;
    QImage shaped_;
    QRegion shape_;
};

}  // namespace tessera
