/*
 * Decodes a dialog's four or five state pictures into equal-sized, black-backed surfaces, each as
 * dense as its picture. faces() hands copies of these surfaces, with a face origin, to buttons as
 * ButtonFaces. load() empties the set first and fills it only when every file decodes, so faces()
 * yields drawable images only after a successful load.
 */
#include "gui/skin/SkinStateImages.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "gui/skin/SkinPictures.h"

namespace tessera {

ButtonFaces ButtonFaces::uniform(const QPixmap& picture, QPoint origin) {
    ButtonFaces f;
    f.images.fill(picture);
    f.origin = origin;
    return f;
}

SkinLoadResult SkinStateImages::load(const QStringList& files, QSize clientSize) {
    // Emptied before any check, so a failed load leaves isLoaded() false, not the previous set.
    surfaces_ = {};
    if (files.size() < 4 || files.size() > kButtonFaceCount)
        return SkinLoadResult::failure(QStringLiteral("a skin needs four or five state images"));
    std::array<QPixmap, kButtonFaceCount> loaded;
    // A negative client size is clamped to zero first. A 300 x 200 client gives a 400 x 300
    // surface in layout pixels.
    const QSize surfaceSize = clientSize.expandedTo(QSize(0, 0)) + QSize(kMargin, kMargin);
    for (int i = 0; i < files.size(); ++i) {
        QImage image;
        if (SkinLoadResult r = loadSkinImage(files[i], image); !r) return r;
        // As dense as the picture: one state without its dense twin makes its surface plain.
        const qreal ratio = image.devicePixelRatio();
        // A surface is sized in device pixels: at ratio 2, the 400 x 300 surface becomes 800 x
        // 600.
        QPixmap surface(surfaceSize * ratio);
        surface.setDevicePixelRatio(ratio);
        // Filled black because a new QPixmap's contents are undefined; whatever the picture does
        // not cover stays black.
        surface.fill(Qt::black);
        QPainter p(&surface);
        p.drawImage(0, 0, image);
        loaded[i] = surface;
    }
    // Index 2 is the pressed face, copied into the extra slot.
    if (files.size() == 4) loaded[static_cast<int>(ButtonFace::Extra)] = loaded[2];
    surfaces_ = loaded;
    return SkinLoadResult::success();
}

SkinLoadResult SkinStateImages::loadMain(const QString& skinFolder, QSize clientSize) {
    QDir d(skinFolder);
    return load({d.filePath("main_normal.jpg"), d.filePath("main_over.jpg"),
                 d.filePath("main_down.jpg"), d.filePath("main_disable.jpg")},
                clientSize);
}

ButtonFaces SkinStateImages::faces(QPoint origin) const {
    ButtonFaces f;
    f.images = surfaces_;
    f.origin = origin;
    return f;
}

}  // namespace tessera
