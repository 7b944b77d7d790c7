/*
 * Positions a CPngButton from a layout rectangle, gives it faces cut from skin images, and returns
 * the rectangle it used.
 */
#include "gui/widgets/ImageButtonPlacement.h"

#include "gui/widgets/CPngButton.h"

namespace tessera {

QRect placeImageButton(CPngButton& button, const CIniFile& ini, const QString& key,
                       const SkinStateImages& images, const QString& section) {
    QRect r = ini.rect(key, section);
    button.setGeometry(r);
    button.setFaces(images.faces(r.topLeft()));
    // A placeholder rectangle still places the button but leaves it disabled.
    if (SkinLayout::isPlaceholder(SkinRect{r.x(), r.y(), r.width(), r.height()}))
        button.setEnabled(false);
    const QRect caption = ini.rect(key, kCaptionInfo);
    if (!SkinLayout::isPlaceholder(
            SkinRect{caption.x(), caption.y(), caption.width(), caption.height()}))
        button.setCaptionRect(caption.translated(-r.topLeft()) & QRect(QPoint(), r.size()));
    return r;
}

QRect placeArrowButton(CPngButton& button, const CIniFile& ini, const QString& key,
                       const QString& faceKey, const QPixmap& arrowImage) {
    QRect r = placeControl(button, ini, key);
    button.setFaces(ButtonFaces::uniform(arrowImage, ini.rect(faceKey, kButtonInfo2).topLeft()));
    return r;
}

}  // namespace tessera
