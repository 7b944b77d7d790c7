/*
 * Moves skinned controls to the rectangles read from a dialog's layout file. Each call returns
 * what it applied, for callers that place further controls from it.
 */
#include "gui/skin/SkinPlacement.h"

#include <QWidget>

namespace tessera {

QRect placeControl(QWidget& control, const CIniFile& ini, const QString& key,
                   const QString& section) {
    QRect r = ini.rect(key, section);
    control.setGeometry(r);
    return r;
}

QPoint moveKeepSize(QWidget& control, const CIniFile& ini, const QString& key,
                    const QString& section) {
    QPoint at = ini.rect(key, section).topLeft();
    control.move(at);
    // repaint() draws at once instead of queueing like update().
    control.repaint();
    return at;
}

}  // namespace tessera
