#include "gui/widgets/PictureButton.h"

#include <QPainter>

namespace tessera {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::setPicture(const QString& name, const QPixmap& picture) {
    if (name == pictureName_ && picture.cacheKey() == picture_.cacheKey()) return;
    pictureName_ = name;
    picture_ = picture;
    update();
}

QSize PictureButton::sizeHint() const {
    return size().isValid() ? size() : picture_.size();
}

void PictureButton::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace tessera
