/*
 * Builds the default skin's QPalette from the shared SkinColours values and installs it, with the
 * Fusion style, for the whole program. The same colour constants also give the focus ring on
 * skinned controls and the caption style sheet. apply() calls palette() each time, so the palette
 * is rebuilt on every call rather than stored.
 */
#include "gui/skin/SkinPalette.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QToolTip>
#include <algorithm>

#include "core/skin/SkinColours.h"

namespace tessera {
namespace {

// QColor(r, g, b) leaves alpha at 255, so every skin colour is fully opaque.
QColor colour(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

// The default skin's surfaces, text and accent.
const QColor kWindow = colour(skin_colour::kWindow);
const QColor kBase = colour(skin_colour::kBase);
const QColor kAlternateBase = colour(skin_colour::kAlternateBase);
const QColor kButton = colour(skin_colour::kButton);
const QColor kText = colour(skin_colour::kText);
const QColor kMuted = colour(skin_colour::kMuted);
const QColor kDim = colour(skin_colour::kDim);
const QColor kAccent = colour(skin_colour::kAccent);
const QColor kHighlight = colour(skin_colour::kHighlight);
const QColor kToolTip = colour(skin_colour::kToolTip);

}  // namespace

QPalette SkinPalette::palette() {
    QPalette p;
    p.setColor(QPalette::Window, kWindow);
    p.setColor(QPalette::WindowText, kText);
    p.setColor(QPalette::Base, kBase);
    p.setColor(QPalette::AlternateBase, kAlternateBase);
    p.setColor(QPalette::Text, kText);
    p.setColor(QPalette::PlaceholderText, kMuted);
    p.setColor(QPalette::Button, kButton);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, kHighlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, kAccent);
    // darker(115) divides the accent's brightness by 1.15, so visited links read a little dimmer
    // than fresh ones.
    p.setColor(QPalette::LinkVisited, kAccent.darker(115));
    p.setColor(QPalette::ToolTipBase, kToolTip);
    p.setColor(QPalette::ToolTipText, kText);
    // The bevel shades come from the button colour: lighter(150) and lighter(125) raise its
    // brightness by a half and a quarter, and darker(120) divides it by 1.2.
    p.setColor(QPalette::Light, kButton.lighter(150));
    p.setColor(QPalette::Midlight, kButton.lighter(125));
    p.setColor(QPalette::Mid, kButton.darker(120));
    p.setColor(QPalette::Dark, kBase);
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group sets all three groups. Here only the Disabled group is overwritten,
    // so every other disabled role keeps its active colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kDim);
    // A disabled selection takes the plain button colour, so it does not stand out.
    p.setColor(QPalette::Disabled, QPalette::Highlight, kButton);
    return p;
}

void SkinPalette::apply(QApplication& application) {
    // A desktop's own style may draw with its theme's colours instead of the palette; Fusion
    // draws with the palette everywhere.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(fusion);
    // Tooltips keep a palette of their own, so they are given the same one separately.
    const QPalette p = palette();
    QApplication::setPalette(p);
    QToolTip::setPalette(p);
}

void SkinPalette::paintFocusRing(QPainter& painter, const QRect& area) {
    // Four filled edges, two pixels wide: a stroked rectangle goes through the path stroker,
    // which the lighting preview would pay for twenty times a second on the focused key.
    const int across = std::min(2, area.height());
    const int down = std::min(2, area.width());
    painter.fillRect(QRect(area.left(), area.top(), area.width(), across), kAccent);
    // bottom() is top + height - 1, hence the + 1: for top 0, height 20 and across 2, the strip
    // covers rows 18 and 19.
    painter.fillRect(QRect(area.left(), area.bottom() - across + 1, area.width(), across), kAccent);
    painter.fillRect(QRect(area.left(), area.top(), down, area.height()), kAccent);
    painter.fillRect(QRect(area.right() - down + 1, area.top(), down, area.height()), kAccent);
}

QString SkinPalette::labelStyle() {
    // name() gives "#rrggbb", so the result reads "color:#rrggbb;font-size:12px;".
    return QStringLiteral("color:%1;font-size:12px;").arg(kMuted.name());
}

}  // namespace tessera
