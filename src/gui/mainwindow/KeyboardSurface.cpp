#include "gui/mainwindow/KeyboardSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinPictures.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {

KeyboardSurface::KeyboardSurface(QWidget& window, std::vector<CPngButton*> keys)
    : QWidget(&window), keys_(std::move(keys)) {
    setObjectName(QStringLiteral("keyboardSurface"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It draws every pixel it covers: nothing under it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QRect area;
    for (const CPngButton* key : keys_) area |= key->geometry();
    setGeometry(area);
    for (CPngButton* key : keys_) key->setDrawnBy(this);
    // Above the key buttons, below every control created after them. The keys come in any
    // order: the one stacked highest is the window's last child among them. A key left above
    // the surface would paint itself over it in every frame of the preview.
    const QObjectList& children = window.children();
    const auto top = std::find_if(children.rbegin(), children.rend(), [&](const QObject* child) {
        return std::find(keys_.begin(), keys_.end(), child) != keys_.end();
    });
    if (top != children.rend()) {
        auto* highest = static_cast<CPngButton*>(*top);
        stackUnder(highest);
        highest->stackUnder(this);
    }
}

void KeyboardSurface::repaintArea(const QRegion& area) {
    const QRegion local = area.translated(-pos()) & rect();
    if (!local.isEmpty()) update(local);
}

KeyboardSurface::DrawnFace KeyboardSurface::faceOf(const CPngButton& key) const {
    if (key.isHidden()) return {};
    return {key.faces().image(key.currentFace()).cacheKey(), key.faces().origin,
            key.geometry().translated(-pos())};
}

QImage KeyboardSurface::background() const {
    const auto* dialog = qobject_cast<const CBaseDialog*>(parentWidget());
    return dialog ? dialog->shapedBackground() : QImage();
}

void KeyboardSurface::updateUnlit() {
    const qint64 background = this->background().cacheKey();
    const qreal ratio = devicePixelRatioF();
    QRegion stale;
    if (unlit_.devicePixelRatio() != ratio || unlit_.deviceIndependentSize() != QSizeF(size()) ||
        unlitBackground_ != background) {
        unlit_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        unlit_.setDevicePixelRatio(ratio);
        unlitBackground_ = background;
        drawn_.clear();
        for (const CPngButton* key : keys_) drawn_.push_back(faceOf(*key));
        stale = rect();
    } else {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const DrawnFace now = faceOf(*keys_[i]);
            if (now == drawn_[i]) continue;
            stale += drawn_[i].place;
            stale += now.place;
            drawn_[i] = now;
        }
    }
    if (!stale.isEmpty()) drawUnlit(stale);
}

void KeyboardSurface::drawUnlit(const QRegion& area) {
    QPainter p(&unlit_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // a key face plainer than the window
    p.setClipRegion(area);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (const QImage window = background(); !window.isNull()) {
        // The background may have been drawn for another ratio than the window's.
        p.drawImage(QRectF(rect()), window, picturePart(geometry(), window.devicePixelRatio()));
    } else {
        p.fillRect(rect(), Qt::transparent);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (!drawn_[i].place.isEmpty() && area.intersects(drawn_[i].place))
            keys_[i]->paintFace(p, drawn_[i].place.topLeft());
    }
}

void KeyboardSurface::paintEvent(QPaintEvent* event) {
    updateUnlit();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The unlit image is at the window's ratio: each part is copied, not scaled.
    const qreal ratio = unlit_.devicePixelRatio();
    for (const QRect& part : event->region())
        p.drawImage(part.topLeft(), unlit_, picturePart(part, ratio));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Keys do not overlap, so their colours, marks and captions can follow all the faces.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (!drawn_[i].place.isEmpty() && event->region().intersects(drawn_[i].place))
            keys_[i]->paintOverFace(p, drawn_[i].place.topLeft());
    }
}

}  // namespace tessera
