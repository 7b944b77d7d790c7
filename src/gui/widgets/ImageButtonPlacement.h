#pragma once
// Placing a skinned dialog's image buttons from its layout file: placement as the skin
// places any control (SkinPlacement.h), plus the faces the button draws.

#include <QPixmap>
#include <QRect>
#include <QString>

#include "gui/skin/CIniFile.h"
#include "gui/skin/SkinPlacement.h"
#include "gui/skin/SkinStateImages.h"

namespace tessera {

class CPngButton;

// An image button: moved and sized to the key's rectangle, its five faces cut from
// `images` at that rectangle; disabled when the rectangle starts at (1, 1). The caption
// rectangle comes from the same key of "CAPTIONINFO" when the layout has it.
QRect placeImageButton(CPngButton& button, const CIniFile& ini, const QString& key,
                       const SkinStateImages& images, const QString& section = kButtonInfo);
// An arrow button: placed like a plain control from `key`; all faces come from `arrowImage`
// at the (x, y) of `faceKey` in section "BUTTONINFO2".
QRect placeArrowButton(CPngButton& button, const CIniFile& ini, const QString& key,
                       const QString& faceKey, const QPixmap& arrowImage);

}  // namespace tessera
