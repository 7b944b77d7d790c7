#include "gui/skin/CBaseDialog.h"

#include <QDir>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <vector>

#include "core/skin/WindowShape.h"
#include "gui/skin/SkinPictures.h"

namespace tessera {

namespace {

// A dense mask (`ratio` pixels per layout pixel, 32-bit) brought to layout pixels: a layout
// pixel is inside when any of its pixels is, so the window's mask never cuts a shown pixel.
QImage layoutMask(const QImage& pixels, int ratio) {
    const int width = pixels.width() / ratio;
    const int height = pixels.height() / ratio;
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < height * ratio; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y / ratio));
        for (int x = 0; x < width * ratio; ++x) {
            if ((row[x] & 0xffffff) != 0xffffff) target[x / ratio] = qRgb(0, 0, 0);
        }
    }
    return out;
}

}  // namespace

CBaseDialog::CBaseDialog(QWidget* parent, const QString& iniPath, const QString& skinFolder)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ini_(iniPath),
      skinFolder_(skinFolder) {
    // The window has an alpha channel for the pixels outside its shape; the shaped background
    // covers the rest. (An opaque paint event would make the toolkit drop the alpha.)
    setAttribute(Qt::WA_TranslucentBackground);
}

QString CBaseDialog::skinPath(const QString& name) const {
    return QDir(skinFolder_).filePath(name);
}

SkinLoadResult CBaseDialog::setupScreen() {
    const QString mainName = ini_.backgroundName();
    if (mainName.isEmpty())
        return SkinLoadResult::failure(
            QStringLiteral("%1 names no background image (SCREEN, Main)").arg(ini_.path()));
    QImage background, mask;
    if (SkinLoadResult r = loadSkinImage(skinPath(mainName), background); !r) return r;
    // The mask as dense as the background, so the corners are cut at the pixels shown.
    const qreal ratio = background.devicePixelRatio();
    if (SkinLoadResult r = loadSkinImage(skinPath(ini_.maskName()), mask, ratio); !r) return r;
    if (mask.devicePixelRatio() != ratio) mask = mask.scaled(background.size());
    mask = mask.convertToFormat(QImage::Format_RGB32);  // once, for both shapes

    hide();
    setFixedSize(background.deviceIndependentSize().toSize());
    const QRegion pictureShape = shapeFromMask(mask);
    // The window's own mask is in layout pixels; it keeps every one any shown pixel lies in.
    shape_ = ratio == 1 ? pictureShape : shapeFromMask(layoutMask(mask, qRound(ratio)));
    shaped_ = QImage(background.size(), QImage::Format_ARGB32_Premultiplied);
    shaped_.fill(Qt::transparent);
    {
        // Drawn pixel for pixel, then marked as dense as the background.
        background.setDevicePixelRatio(1);
        QPainter p(&shaped_);
        p.setClipRegion(pictureShape);
        p.drawImage(0, 0, background);
    }
    shaped_.setDevicePixelRatio(ratio);
    setMask(windowMaskOf(shape_));
    return SkinLoadResult::success();
}

QRegion CBaseDialog::shapeFromMask(const QImage& mask) {
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    MaskView view{pixels.constBits(), pixels.width(), pixels.height(),
                  static_cast<std::size_t>(pixels.bytesPerLine()), 4};
    WindowShape shape;
    if (!shape.build(view)) return {};
    QRegion region;
    std::vector<QRect> rects;
    for (auto batch : shape.batches()) {
        rects.clear();
        for (const SkinRect& r : batch) rects.emplace_back(r.x, r.y, r.width, r.height);
        QRegion part;
        part.setRects(rects.data(), static_cast<int>(rects.size()));
        region += part;
    }
    return region;
}

QRegion CBaseDialog::windowMaskOf(const QRegion& shape) {
    return shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape;
}

void CBaseDialog::releaseImages() {
    shaped_ = QImage();
    shape_ = QRegion();
}

void CBaseDialog::paintEvent(QPaintEvent* event) {
    if (shaped_.isNull()) return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // A dense picture on a screen of another density (150 %) is scaled smoothly.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the parts to repaint, not their bounding box: a large draw is handed to worker
    // threads every time, and the lighting preview repaints the keys twenty times a second.
    const qreal ratio = shaped_.devicePixelRatio();
    for (const QRect& part : event->region())
        p.drawImage(QRectF(part), shaped_, picturePart(part, ratio));
}

void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

}  // namespace tessera
