#pragma once
// Placing a skinned dialog's controls from its layout file. A key that is missing (or has
// fewer than four numbers) places the control at (1, 1) with size 1 x 1; an image button
// placed there is disabled, because the skin does not offer it (ImageButtonPlacement.h).

#include <QPoint>
#include <QRect>
#include <QString>

#include "gui/skin/CIniFile.h"

class QWidget;

namespace tessera {

inline const QString kButtonInfo = QStringLiteral("BUTTONINFO");
inline const QString kButtonInfo2 = QStringLiteral("BUTTONINFO2");
// Optional: where an image button's caption goes (x, y, w, h in the dialog's client area,
// like "BUTTONINFO"), for faces that carry an icon. Without the key the caption is centred
// on the whole button.
inline const QString kCaptionInfo = QStringLiteral("CAPTIONINFO");

// A plain control (list, label, edit, slider, ...): moved and sized, nothing else.
QRect placeControl(QWidget& control, const CIniFile& ini, const QString& key,
                   const QString& section = kButtonInfo);
// A keep-size control: moved to the key's (x, y) at its current size, repainted at once.
QPoint moveKeepSize(QWidget& control, const CIniFile& ini, const QString& key,
                    const QString& section = kButtonInfo);

}  // namespace tessera
