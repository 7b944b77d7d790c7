#pragma once
// A dialog's full-window state images (normal, hover, pressed, disabled and an extra one),
// decoded once into off-screen surfaces from which every image button cuts its faces. Each
// surface is the dialog's client size enlarged by 100 pixels each way, so a face cut near
// the edge never reads outside the surface. The surfaces are as dense as the pictures loaded
// (see SkinPictures.h): a face's place is in layout pixels, picturePart() turns it into the
// surface's own.

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

#include "gui/skin/SkinLoadResult.h"

namespace tessera {

enum class ButtonFace { Normal = 0, Hover, Pressed, Disabled, Extra };
inline constexpr int kButtonFaceCount = 5;

// What a button needs to draw itself: the five full images and the face origin (x, y) of
// its skin rectangle; each face is the button-sized rectangle at (x - 1, y - 1).
struct ButtonFaces {
    std::array<QPixmap, kButtonFaceCount> images;
    QPoint origin;

    const QPixmap& image(ButtonFace f) const { return images[static_cast<int>(f)]; }
    QPixmap& image(ButtonFace f) { return images[static_cast<int>(f)]; }
    // Every face from one picture (the arrow buttons).
    static ButtonFaces uniform(const QPixmap& picture, QPoint origin);
};

class SkinStateImages {
  public:
    // `files` are the normal, hover, pressed and disabled images and optionally the extra
    // one; without an extra image the pressed image serves as extra. Fails, naming the
    // file, when any is missing or cannot be decoded; the set is then empty.
    SkinLoadResult load(const QStringList& files, QSize clientSize);
    // The main window's set: main_normal, main_over, main_down, main_disable from `skinFolder`;
    // a selected button (extra) looks pressed.
    SkinLoadResult loadMain(const QString& skinFolder, QSize clientSize);

    bool isLoaded() const { return !surfaces_[0].isNull(); }
    const QPixmap& surface(ButtonFace f) const { return surfaces_[static_cast<int>(f)]; }
    ButtonFaces faces(QPoint origin) const;

    static constexpr int kMargin = 100;

  private:
    std::array<QPixmap, kButtonFaceCount> surfaces_;
};

}  // namespace tessera
