#include "gui/skin/CBaseDialog.h"

#include <QDir>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <vector>

#include "core/skin/WindowShape.h"
#include "gui/skin/SkinStateImages.h"

namespace tessera {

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
    if (SkinLoadResult r = loadSkinImage(skinPath(ini_.maskName()), mask); !r) return r;

    hide();
    setFixedSize(background.size());
    shape_ = shapeFromMask(mask);
    shaped_ = QImage(background.size(), QImage::Format_ARGB32_Premultiplied);
    shaped_.fill(Qt::transparent);
    {
        QPainter p(&shaped_);
        p.setClipRegion(shape_);
        p.drawImage(0, 0, background);
    }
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
    p.drawImage(event->rect(), shaped_, event->rect());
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
