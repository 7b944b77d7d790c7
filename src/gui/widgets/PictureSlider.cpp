/*
 * Maps mouse x, wheel notches and arrow keys onto five positions, and emits moved only through
 * moveByUser. setPosition clamps without emitting or repainting; the owner shows the new position
 * by passing a new picture to setPicture.
 */
#include "gui/widgets/PictureSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "gui/skin/SkinPalette.h"

namespace tessera {

PictureSlider::PictureSlider(QWidget* parent) : QWidget(parent) {
    // Strong focus lets a click focus the slider too, so the keys work right after clicking it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureSlider::setPosition(int position) {
    position_ = std::clamp(position, 0, kPositions - 1);
}

void PictureSlider::setPicture(const QString& name, const QPixmap& picture) {
    if (name == pictureName_ && picture.cacheKey() == picture_.cacheKey()) return;
    pictureName_ = name;
    picture_ = picture;
    update();
}

int PictureSlider::positionAt(int x) const {
    // A zero-width widget would otherwise divide by zero.
    if (width() <= 0) return 0;
    // The width splits into five equal bands. With width 100, x 0 to 19 gives 0, x 20 to 39 gives
    // 1 and x 99 gives 4; a drag past either edge clamps to an end position.
    return std::clamp(x * kPositions / width(), 0, kPositions - 1);
}

void PictureSlider::moveByUser(int position, bool evenIfSame) {
    position = std::clamp(position, 0, kPositions - 1);
    // An unchanged position emits nothing unless evenIfSame is set.
    if (position == position_ && !evenIfSame) return;
    position_ = position;
    emit moved(position);
}

void PictureSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);  // a dense picture at 150 %
    if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
    if (hasFocus()) SkinPalette::paintFocusRing(painter, rect());
}

void PictureSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press always reports: the keyboard may hold a value beyond the ends the slider shows.
    moveByUser(positionAt(static_cast<int>(event->position().x())), true);
}

void PictureSlider::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only while the left button is held.
    if (!(event->buttons() & Qt::LeftButton)) return;
    moveByUser(positionAt(static_cast<int>(event->position().x())));
}

void PictureSlider::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units, so 240 moves two positions. A smaller delta, such as 60 from a
    // touchpad, truncates to 0 and is not carried over to the next event.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) moveByUser(position_ + steps);
}

void PictureSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            moveByUser(position_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            moveByUser(position_ + 1);
            break;
        case Qt::Key_Home:
            moveByUser(0);
            break;
        case Qt::Key_End:
            moveByUser(kPositions - 1);
            break;
        default:
            // Any other key goes to QWidget, so it can reach the parent.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tessera
