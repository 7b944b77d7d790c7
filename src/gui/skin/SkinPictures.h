#pragma once
// Loading the skin's pictures for the screens at hand. Every picture may have a denser twin
// next to it (see DensePictureName.h); on a screen with more than one device pixel per layout
// pixel the twin is shown, so the windows stay sharp at 200 % (and, scaled down smoothly, at
// 150 %). A loaded picture carries its device pixel ratio, so its layout size is
// deviceIndependentSize() and positions stay in layout pixels.

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include "gui/skin/SkinLoadResult.h"

namespace tessera {

// The scale of the pictures to load: the denser one when any screen is denser than one
// device pixel per layout pixel, else 1.
qreal skinPictureScale();

// Loads one skin picture at `scale`: the dense twin when `scale` > 1 and the twin is exactly
// that many times the picture's size, else the picture itself. Fails with the file name and
// the decoder's reason when the picture itself is missing or cannot be decoded.
SkinLoadResult loadSkinImage(const QString& file, QImage& out, qreal scale = skinPictureScale());
// The same as a pixmap; null when the picture cannot be loaded.
QPixmap loadSkinPixmap(const QString& file);

// The part `area` (layout pixels) of a picture whose device pixel ratio is `ratio`, in the
// picture's own pixels: what QPainter's source rectangles are measured in.
QRectF picturePart(const QRect& area, qreal ratio);

}  // namespace tessera
