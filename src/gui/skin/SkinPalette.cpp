#include "gui/skin/SkinPalette.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QToolTip>

namespace tessera {
namespace {

// The default skin's surfaces, text and accent.
const QColor kWindow(0x18, 0x1b, 0x21);
const QColor kBase(0x0f, 0x11, 0x15);
const QColor kAlternateBase(0x1d, 0x21, 0x29);
const QColor kButton(0x23, 0x27, 0x31);
const QColor kText(0xe9, 0xec, 0xf2);
const QColor kMuted(0x8a, 0x91, 0xa0);
const QColor kDim(0x5d, 0x63, 0x6e);
const QColor kAccent(0x36, 0xd6, 0xc3);
const QColor kAccentDeep(0x17, 0x8f, 0x82);
const QColor kToolTip(0x26, 0x2a, 0x34);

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
    p.setColor(QPalette::Highlight, kAccentDeep);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, kAccent);
    p.setColor(QPalette::LinkVisited, kAccentDeep.lighter(130));
    p.setColor(QPalette::ToolTipBase, kToolTip);
    p.setColor(QPalette::ToolTipText, kText);
    p.setColor(QPalette::Light, kButton.lighter(150));
    p.setColor(QPalette::Midlight, kButton.lighter(125));
    p.setColor(QPalette::Mid, kButton.darker(120));
    p.setColor(QPalette::Dark, kBase);
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kDim);
    p.setColor(QPalette::Disabled, QPalette::Highlight, kButton);
    return p;
}

void SkinPalette::apply(QApplication& application) {
    // A desktop's own style may draw with its theme's colours instead of the palette; Fusion
    // draws with the palette everywhere.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(fusion);
    const QPalette p = palette();
    QApplication::setPalette(p);
    QToolTip::setPalette(p);
}

void SkinPalette::paintFocusRing(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kAccent, 2));
    // A 2-pixel pen is centred on its line: one pixel in keeps the ring inside the area.
    painter.drawRect(area.adjusted(1, 1, -1, -1));
    painter.restore();
}

}  // namespace tessera
