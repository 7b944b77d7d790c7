/*
 * A button that paints its current pixmap at its top-left plus a focus ring. Setting the same
 * picture again does not repaint, and Return or Enter clicks it.
 */
#include "gui/widgets/PictureButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "gui/skin/SkinPalette.h"

namespace tessera {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::setPicture(const QString& name, const QPixmap& picture) {
    // The same name and the same pixmap data (equal cacheKey) mean nothing changed, so no repaint
    // is queued.
    if (name == pictureName_ && picture.cacheKey() == picture_.cacheKey()) return;
    pictureName_ = name;
    picture_ = picture;
    update();
}

QSize PictureButton::sizeHint() const {
    // Once the widget has a valid size, that size is the hint. Before that, the picture's
    // device-independent size is used, so a high-DPI pixmap asks for its logical size.
    return size().isValid() ? size() : picture_.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);  // a dense picture at 150 %
    if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
    if (hasFocus()) SkinPalette::paintFocusRing(painter, rect());
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Auto-repeat is swallowed, so holding Return clicks once; Return with modifiers falls
        // through to QAbstractButton.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace tessera
