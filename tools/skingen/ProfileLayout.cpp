/*
 * Describes the profile manager dialog's controls and paints its background, then turns a layout
 * file into the dialog's pictures. generateProfileSkin reads each control's position from the
 * layout file and keeps only the placed ones. It refuses icon buttons that lack a caption place,
 * then has SkinPainter draw the window once per face through a PictureWriter. A mask is added when
 * the layout names one that differs from the background.
 */
#include "ProfileLayout.h"

#include <QFile>
#include <QLinearGradient>

#include "SkinPainter.h"
#include "core/skin/SkinLayout.h"

namespace skingen {

ProfileLayout::ProfileLayout() {
    // Rects stay empty here; generateProfileSkin fills them from the layout file, and this order
    // is the order the controls are painted in.
    controls_ = {
        {"PROGRAM_LIST", Look::Well, {}, {}, {}},
        {"FUNC_ADD", Look::Button, "add", {}, {}},
        {"FUNC_LOAD", Look::Button, "load", {}, {}},
        {"FUNC_DELETE", Look::Button, "delete", {}, {}},
        {"CONTROL2_APPLY", Look::Primary, "apply", {}, {}},
        {"CONTROL_OK", Look::Button, "ok", {}, {}},
        {"CONTROL_CANCEL", Look::Button, "cancel", {}, {}},
    };
}

void ProfileLayout::paintBackground(QPainter& p) {
    const QRectF all(0, 0, kWidth, kHeight);
    p.fillRect(all, QColor(0x13, 0x15, 0x1a));
    QLinearGradient body(all.topLeft(), all.bottomLeft());
    body.setColorAt(0, QColor(0x18, 0x1b, 0x21));
    body.setColorAt(1, QColor(0x13, 0x15, 0x1a));
    p.setPen(QPen(QColor(0x2a, 0x2e, 0x37), 1));
    p.setBrush(body);
    // The half-pixel inset puts the one-pixel border on whole device pixels at scale 1.
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    // Title bar separator with the lighting accent, and the line above OK and Cancel.
    p.fillRect(QRectF(16, 50, all.width() - 32, 1), QColor(0x23, 0x27, 0x30));
    QLinearGradient accent(QPointF(24, 0), QPointF(all.width() - 24, 0));
    accent.setColorAt(0, QColor(0x36, 0xd6, 0xc3, 150));
    accent.setColorAt(1, QColor(0x4d, 0x8d, 0xff, 60));
    p.fillRect(QRectF(24, 50, 120, 2), accent);
    p.fillRect(QRectF(16, 368, all.width() - 32, 1), QColor(0x23, 0x27, 0x30));
}

QString generateProfileSkin(const QString& iniPath, PictureWriter& out) {
    if (!QFile::exists(iniPath)) return "no layout file " + iniPath;
    const tessera::SkinLayout ini(iniPath.toStdString());
    std::vector<ControlSpec> placed;
    const ProfileLayout layout;
    // Taken by value, so each copy gets its rect while the layout's own list stays untouched.
    for (ControlSpec c : layout.controls()) {
        const tessera::SkinRect r = ini.rect(c.key.toStdString());
        // Controls the file leaves unplaced are dropped, so nothing is painted for them and the
        // caption check ignores them.
        if (tessera::SkinLayout::isPlaceholder(r)) continue;
        c.rect = QRect(r.x, r.y, r.width, r.height);
        placed.push_back(c);
    }
    if (QString error = iconButtonWithoutCaption(iniPath, ini, placed); !error.isEmpty())
        return error;
    const QString background = QString::fromStdString(ini.backgroundName());
    if (background.isEmpty()) return "the layout file " + iniPath + " names no background";
    const QString maskName = QString::fromStdString(ini.maskName());

    const SkinPainter painter(placed);
    const QSize size(ProfileLayout::kWidth, ProfileLayout::kHeight);
    // Makes a Drawing for one face. The inner lambda captures painter and size by reference, which
    // holds because out.save calls it before this function returns.
    auto picture = [&](Face face) {
        return [&, face](qreal scale) {
            return painter.window(size, face, ProfileLayout::paintBackground, scale);
        };
    };
    constexpr int kJpeg = 100;
    out.save(QStringList{background, "Profile_normal.jpg"}, picture(Face::Normal), kJpeg);
    // When the mask and background share a name the mask is skipped, so it cannot overwrite the
    // background picture.
    if (maskName != background) {
        out.save(maskName, [&](qreal scale) {
            return SkinPainter::mask(size, ProfileLayout::kCornerRadius, scale);
        });
    }
    out.save("Profile_over.jpg", picture(Face::Hover), kJpeg);
    out.save("Profile_down.jpg", picture(Face::Pressed), kJpeg);
    // Not every skin has it: the dialog falls back to the pressed picture.
    out.save("Profile_disable.jpg", picture(Face::Disabled), kJpeg);
    return {};
}

}  // namespace skingen
