/*
 * Loads skin pictures from disk into QImage or QPixmap. On a dense screen it prefers a dense twin
 * whose pixel size is exactly kDenseSkinScale times the plain picture's, and otherwise reads the
 * plain file. Failure comes back as a SkinLoadResult carrying the file name and the decoder's
 * reason. picturePart() turns layout rectangles into a loaded picture's own pixels for drawing.
 */
#include "gui/skin/SkinPictures.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include "core/skin/DensePictureName.h"

namespace tessera {

namespace {

SkinLoadResult read(const QString& file, QImage& out) {
    // Checked before decoding so a missing file gets its own message instead of the decoder's.
    if (!QFileInfo(file).isFile())
        return SkinLoadResult::failure(QStringLiteral("skin image %1 is missing").arg(file));
    QImageReader reader(file);
    // The format is taken from the bytes, so a picture whose extension does not match its content
    // still decodes.
    reader.setDecideFormatFromContent(true);
    out = reader.read();
    if (out.isNull())
        return SkinLoadResult::failure(
            QStringLiteral("skin image %1 cannot be read: %2").arg(file, reader.errorString()));
    return SkinLoadResult::success();
}

// The dense twin of `file` when it is usable at `scale`: a twin of another size would put
// every face cut from it in the wrong place, so the plain picture is shown instead.
QImage denseTwin(const QString& file, int scale) {
    const QString twin = QString::fromStdString(densePictureName(file.toStdString(), scale));
    if (!QFileInfo(twin).isFile()) return {};
    QImageReader plain(file);
    plain.setDecideFormatFromContent(true);
    QImageReader dense(twin);
    dense.setDecideFormatFromContent(true);
    const QSize plainSize = plain.size();
    // Only the headers are read here, before any decoding. For a 400 x 300 picture at scale 2, the
    // twin must be exactly 800 x 600, or the plain picture is used.
    if (!plainSize.isValid() || dense.size() != plainSize * scale) return {};
    QImage image = dense.read();
    if (!image.isNull()) image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace

qreal skinPictureScale() {
    return qGuiApp && qGuiApp->devicePixelRatio() > 1 ? kDenseSkinScale : 1;
}

SkinLoadResult loadSkinImage(const QString& file, QImage& out, qreal scale) {
    if (scale > 1) {
        // Any scale above 1 asks for the twin at kDenseSkinScale. A 1.5 scale therefore gets the
        // dense picture, which is drawn scaled down.
        if (QImage dense = denseTwin(file, kDenseSkinScale); !dense.isNull()) {
            out = std::move(dense);
            return SkinLoadResult::success();
        }
    }
    return read(file, out);
}

QPixmap loadSkinPixmap(const QString& file) {
    QImage image;
    if (!loadSkinImage(file, image)) return {};
    return QPixmap::fromImage(std::move(image));
}

QRectF picturePart(const QRect& area, qreal ratio) {
    // Both corner and size are scaled: area (10, 20, 30 x 40) at ratio 2 becomes (20, 40, 60 x
    // 80).
    return QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
}

}  // namespace tessera
