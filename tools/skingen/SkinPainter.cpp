/*
 * Paints every skin picture the generator writes: whole windows with their controls in one face,
 * the window mask, dialogs with cards, and small standalone pictures such as arrows, toggles,
 * sliders, swatches and tray icons. Each picture starts from canvas, which sizes the image in
 * device pixels but lets painting work in layout pixels, so one set of coordinates serves both
 * densities. A SkinPainter holds a control list. window paints a background callback, then each
 * control through paintControl, which dispatches on Look to one painter per kind. A shared palette
 * and the per-face tables capColours and buttonColours keep faces consistent across kinds.
 */
#include "SkinPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace skingen {

namespace {

// kBody and kHeader end the window gradient, kDeck fills the keyboard deck, and kCard and
// kCardLine fill and outline the cards. kText, kMuted and kDim are the text tiers from lit to
// disabled.
const QColor kBody(0x13, 0x15, 0x1a);
const QColor kHeader(0x18, 0x1b, 0x21);
const QColor kDeck(0x0c, 0x0e, 0x12);
const QColor kCard(0x18, 0x1b, 0x22);
const QColor kCardLine(0x26, 0x2a, 0x34);
const QColor kText(0xe9, 0xec, 0xf2);
const QColor kMuted(0x8a, 0x91, 0xa0);
const QColor kDim(0x4d, 0x52, 0x5c);
const QColor kAccent(0x36, 0xd6, 0xc3);
const QColor kAccentDeep(0x17, 0x8f, 0x82);
const QColor kDanger(0xe5, 0x48, 0x4d);

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// A picture of `size` in layout pixels, drawn `scale` times as dense: the painter works in
// layout pixels either way.
QImage canvas(QSize size, qreal scale, QImage::Format format = QImage::Format_RGB32) {
    // Example: 1100x680 at scale 2 gives a 2200x1360 image; with device pixel ratio 2 the painter
    // still sees 1100x680. The image is left unfilled here, and every caller in this file fills or
    // paints all of it.
    QImage img(size * scale, format);
    img.setDevicePixelRatio(scale);
    return img;
}

// Sizes are given in pixels and turned into points at 96 dpi, so 12 px becomes 9 pt. The weight is
// cast straight to QFont::Weight, so callers pass QFont weight values.
QFont uiFont(double pixelSize, int weight = QFont::Normal) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pixelSize * 0.75);  // pixels at 96 dpi, in halves
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void roundRect(QPainter& p, const QRectF& r, double radius, const QBrush& fill,
               const QColor& line = Qt::transparent, double width = 1.0) {
    // A transparent line means no outline at all, so fills without a border need only the brush.
    p.setPen(line.alpha() == 0 ? QPen(Qt::NoPen) : QPen(line, width));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

QLinearGradient vertical(const QRectF& r, QColor top, QColor bottom) {
    // Runs from the rectangle's top edge to its bottom, so the colour at a given y depends on
    // where r sits, not on the shape being filled.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The muted rainbow that marks the keyboard's lighting: one thin line, never a flood.
QLinearGradient rgbAccent(const QRectF& r, int alpha) {
    // Runs across the rectangle's width. The five colours sit at 0, 0.25, 0.5, 0.75 and 1, all
    // with the same alpha.
    QLinearGradient g(r.topLeft(), r.topRight());
    const QColor stops[] = {QColor(0xff, 0x4d, 0x6d), QColor(0xff, 0xb5, 0x47),
                            QColor(0x3f, 0xe0, 0xc5), QColor(0x4d, 0x8d, 0xff),
                            QColor(0xb3, 0x6b, 0xff)};
    for (int i = 0; i < 5; ++i) g.setColorAt(i / 4.0, withAlpha(stops[i], alpha));
    return g;
}

void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, QColor c,
          Qt::Alignment align = Qt::AlignCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, static_cast<int>(align), s);
}

struct CapColours {
    // Colours of a key cap in one face: skirt is the outer body, rim its outline, topHi and topLo
    // the top's gradient from top to bottom, and legend the text.
    QColor skirt, rim, topHi, topLo, legend;
    int sink;  // pixels the cap top moves down when pressed
};

// Normal breaks out to the shared return after the switch.
CapColours capColours(Face face) {
    switch (face) {
        case Face::Hover:
            return {QColor(0x22, 0x26, 0x2f), withAlpha(kAccent, 200),  QColor(0x4a, 0x51, 0x60),
                    QColor(0x39, 0x3f, 0x4c), QColor(0xff, 0xff, 0xff), 0};
        case Face::Pressed:
            // Only the pressed face sinks the top by 2 pixels and gives the rim the full accent.
            return {QColor(0x14, 0x2a, 0x2a), kAccent,
                    QColor(0x24, 0x2a, 0x33), QColor(0x2b, 0x31, 0x3b),
                    QColor(0xbf, 0xf7, 0xef), 2};
        case Face::Disabled:
            return {QColor(0x15, 0x17, 0x1c),
                    QColor(0x1b, 0x1e, 0x24),
                    QColor(0x1f, 0x22, 0x28),
                    QColor(0x1d, 0x20, 0x26),
                    kDim,
                    0};
        case Face::ColourOff:
            return {QColor(0x1d, 0x20, 0x27), QColor(0x0b, 0x0c, 0x0f), QColor(0x5a, 0x60, 0x6e),
                    QColor(0x4a, 0x50, 0x5d), QColor(0xf4, 0xf6, 0xfa), 0};
        case Face::ColourOn:
            return {QColor(0x1d, 0x20, 0x27), QColor(0xff, 0xff, 0xff), QColor(0x6a, 0x71, 0x80),
                    QColor(0x58, 0x5f, 0x6d), QColor(0xff, 0xff, 0xff), 0};
        case Face::Normal:
            break;
    }
    return {QColor(0x1c, 0x1f, 0x26),
            QColor(0x0b, 0x0c, 0x0f),
            QColor(0x3a, 0x3f, 0x4b),
            QColor(0x2c, 0x30, 0x39),
            kText,
            0};
}

// Paints a key cap as a skirt with a recessed top, then its legend. Macro keys get an accent strip
// and, in the normal face, an accent legend.
void paintKeyCap(QPainter& p, const ControlSpec& c, Face face, bool macro) {
    const QRectF r = c.rect;
    CapColours k = capColours(face);
    // The glow is one pixel larger on each side and is painted before the skirt, so only a
    // one-pixel halo stays visible around the cap.
    if (face == Face::Pressed) {
        // Light from below, as a lit key looks when pressed.
        roundRect(p, r.adjusted(-1, -1, 1, 1), 7, withAlpha(kAccent, 70));
    }
    // Hover, Pressed and ColourOn draw a 1.5-pixel rim so the state shows at the edge.
    roundRect(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 6, k.skirt, k.rim,
              face == Face::Hover || face == Face::Pressed || face == Face::ColourOn ? 1.5 : 1.0);
    // The top sits 4 px in from the sides, 3 from the top and 7 from the bottom, which leaves a
    // thicker skirt below; sink shifts both edges down. Example: a 40x40 key in the normal face
    // has a 32x30 top at (4,3); pressed, it starts at y 5.
    QRectF top = r.adjusted(4, 3 + k.sink, -4, -7 + k.sink);
    roundRect(p, top, 5, vertical(top, k.topHi, k.topLo));
    // A faint highlight along the top's upper edge. It is left out when pressed or disabled, so
    // those faces look flat.
    if (face != Face::Disabled && face != Face::Pressed) {
        p.setPen(QPen(withAlpha(Qt::white, 22), 1));
        p.drawLine(top.topLeft() + QPointF(4, 0.5), top.topRight() + QPointF(-4, 0.5));
    }
    if (macro) {
        // A short lit strip under the legend marks the macro keys.
        QColor bar = face == Face::Disabled ? kDim : kAccent;
        roundRect(p, QRectF(top.center().x() - 7, top.bottom() - 5, 14, 2), 1, bar);
    }

    // Macro legends take the accent only in the normal face. Hover, pressed and colour faces use
    // the face's legend colour, and disabled reaches kDim through k.legend.
    QColor legend =
        macro && face != Face::Disabled ? (face == Face::Normal ? kAccent : k.legend) : k.legend;
    QColor sub = face == Face::Disabled ? kDim : withAlpha(legend, 150);
    const QString& s = c.legend;
    // A key with no main legend stops here, so a sublegend alone is never drawn.
    if (s.isEmpty()) return;
    // Two legends split the top into halves: the sublegend above in 10 px, the main legend below
    // in 12 px. The lower half starts 2 px above the centre so both fit short caps.
    if (!c.sublegend.isEmpty()) {
        QRectF upper(top.left(), top.top() + 1, top.width(), top.height() / 2);
        QRectF lower(top.left(), top.center().y() - 2, top.width(), top.height() / 2);
        text(p, upper, c.sublegend, uiFont(10), sub);
        text(p, lower, s, uiFont(12, QFont::DemiBold), legend);
        return;
    }
    // A single character is drawn at 14 px. A macro legend of two characters stays at 12 px with
    // no shrinking.
    if (s.size() == 1 || (macro && s.size() <= 2)) {
        text(p, top, s, uiFont(s.size() == 1 ? 14 : 12, QFont::DemiBold), legend);
        return;
    }
    // Words: centred on one-unit keys, left-aligned on the wide modifiers; shrunk until
    // they fit the cap.
    double size = s.size() <= 3 ? 11 : 10;
    // Wide caps (over 48 px) keep 14 px of margin and narrow ones 6. The font shrinks in 0.5 px
    // steps while the text is too wide, and the loop stops at 7.5 px even if the text is still
    // wider than room. Example: a 32 px top gives 26 px of room, and a four-letter word starts at
    // 10 px.
    const double room = top.width() - (top.width() > 48 ? 14 : 6);
    QFont f = uiFont(size, QFont::DemiBold);
    while (size > 7.5 && QFontMetricsF(f).horizontalAdvance(s) > room) {
        size -= 0.5;
        f = uiFont(size, QFont::DemiBold);
    }
    // The left-aligned text is inset 8 px on the left and 4 on the right, within the 14 px allowed
    // for in room.
    if (top.width() > 48)
        text(p, top.adjusted(8, 0, -4, 0), s, f, legend, Qt::AlignLeft | Qt::AlignVCenter);
    else
        text(p, top, s, f, legend);
}

struct ButtonColours {
    // fill is the face colour, line the outline, and glyph the icon or text colour.
    QColor fill, line, glyph;
};

// Primary buttons use the accent family; the others stay grey and show the accent only when
// pressed. Normal and the colour faces fall to the default case.
ButtonColours buttonColours(Face face, bool primary) {
    if (primary) {
        switch (face) {
            case Face::Hover:
                return {QColor(0x22, 0xb0, 0xa0), QColor(0x5c, 0xeb, 0xd9), Qt::white};
            case Face::Pressed:
                return {QColor(0x12, 0x72, 0x68), kAccent, Qt::white};
            case Face::Disabled:
                return {QColor(0x1c, 0x2a, 0x2a), QColor(0x22, 0x33, 0x33), kDim};
            default:
                return {kAccentDeep, QColor(0x25, 0xb3, 0xa3), Qt::white};
        }
    }
    switch (face) {
        case Face::Hover:
            return {QColor(0x2c, 0x31, 0x3d), QColor(0x45, 0x4c, 0x5c), Qt::white};
        case Face::Pressed:
            return {QColor(0x17, 0x27, 0x2a), kAccent, kAccent};
        case Face::Disabled:
            return {QColor(0x1a, 0x1c, 0x22), QColor(0x22, 0x25, 0x2c), kDim};
        default:
            return {QColor(0x23, 0x27, 0x31), QColor(0x33, 0x38, 0x45), kMuted};
    }
}

// Small line icons for the push buttons; the program draws the caption beside them, in the
// rectangle the layout file gives in "CAPTIONINFO".
void paintButtonIcon(QPainter& p, const QString& name, QPointF c, QColor colour) {
    // save and restore keep the round pen and empty brush from reaching the calling painter.
    p.save();
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The icon is chosen by the control's legend and centred at c. A legend not listed draws no
    // icon, which leaves a plain face.
    if (name == "ok") {
        p.drawPolyline(QPolygonF({c + QPointF(-5, 0), c + QPointF(-1.5, 3.5), c + QPointF(5, -4)}));
    } else if (name == "cancel") {
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(4, -4), c + QPointF(-4, 4));
    } else if (name == "apply") {
        p.drawLine(c + QPointF(0, -5), c + QPointF(0, 3));
        p.drawPolyline(QPolygonF({c + QPointF(-4, -1), c + QPointF(0, 3), c + QPointF(4, -1)}));
        p.drawLine(c + QPointF(-5, 6), c + QPointF(5, 6));
    } else if (name == "default") {
        // Qt arc angles are in sixteenths of a degree. This arc starts at 100 degrees and sweeps
        // 280, which leaves an opening between 20 and 100 degrees; the polyline after it marks the
        // arc's start.
        p.drawArc(QRectF(c.x() - 5, c.y() - 5, 10, 10), 100 * 16, 280 * 16);
        p.drawPolyline(
            QPolygonF({c + QPointF(-4.5, -6), c + QPointF(-1, -5), c + QPointF(-2.5, -1.5)}));
    } else if (name == "profiles") {
        p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 5, 12, 10), 2, 2);
        p.drawLine(c + QPointF(-3, -1.5), c + QPointF(3, -1.5));
        p.drawLine(c + QPointF(-3, 1.5), c + QPointF(3, 1.5));
    } else if (name == "add") {
        p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
    } else if (name == "load") {
        p.drawPolyline(QPolygonF({c + QPointF(-6, 5), c + QPointF(-6, -4), c + QPointF(-2, -4),
                                  c + QPointF(0, -2), c + QPointF(6, -2), c + QPointF(6, 5),
                                  c + QPointF(-6, 5)}));
    } else if (name == "delete") {
        p.drawLine(c + QPointF(-6, -4), c + QPointF(6, -4));
        p.drawLine(c + QPointF(-2, -6), c + QPointF(2, -6));
        p.drawPolyline(QPolygonF({c + QPointF(-4.5, -4), c + QPointF(-3.5, 6), c + QPointF(3.5, 6),
                                  c + QPointF(4.5, -4)}));
    } else if (name == "macro") {
        p.drawEllipse(c, 5.5, 5.5);
        // The brush is set only after the ring, so the outer circle stays hollow and the centre
        // dot is filled.
        p.setBrush(colour);
        p.drawEllipse(c, 2, 2);
    }
    p.restore();
}

void paintButton(QPainter& p, const ControlSpec& c, Face face, bool primary) {
    ButtonColours b = buttonColours(face, primary);
    // The half-pixel inset puts a one-pixel outline on whole pixels at scale 1; most controls
    // below use the same inset.
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill brightens by 8 percent toward the top.
    roundRect(p, r, 8, vertical(r, b.fill.lighter(108), b.fill), b.line);
    // The icon sits kIconCentre px right of the face's left edge. The caption place starts further
    // right, at kCaptionLeft, so the program's caption clears the icon.
    paintButtonIcon(p, c.legend, QPointF(r.left() + MainLayout::kIconCentre, r.center().y()),
                    b.glyph);
}

// Tabs carry no glyph. Only the pressed face adds an accent underline, 10 px in from each side and
// 3 px above the bottom.
void paintTab(QPainter& p, const ControlSpec& c, Face face) {
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    ButtonColours b = buttonColours(face, false);
    roundRect(p, r, 6, b.fill, b.line);
    // The program draws the profile's name over the middle of the face.
    bool lit = face == Face::Pressed;
    if (lit) roundRect(p, QRectF(r.left() + 10, r.bottom() - 3, r.width() - 20, 2.5), 1.2, kAccent);
}

void paintTitleIcon(QPainter& p, const ControlSpec& c, Face face) {
    QRectF r = QRectF(c.rect).adjusted(1, 1, -1, -1);
    QColor glyph = face == Face::Disabled ? kDim : kMuted;
    // Only hover and pressed fill the cell. close fills with kDanger, and pressing darkens either
    // fill by a factor of 1.3.
    if (face == Face::Hover || face == Face::Pressed) {
        QColor fill = c.legend == "close" ? kDanger : QColor(0x2a, 0x2e, 0x38);
        if (face == Face::Pressed) fill = fill.darker(130);
        roundRect(p, r, 6, fill);
        glyph = Qt::white;
    }
    QPointF m = r.center();
    p.save();
    p.setPen(QPen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The glyph follows the legend; any legend not listed gets a circled question mark.
    if (c.legend == "close") {
        p.drawLine(m + QPointF(-5, -5), m + QPointF(5, 5));
        p.drawLine(m + QPointF(5, -5), m + QPointF(-5, 5));
    } else if (c.legend == "minimize") {
        p.drawLine(m + QPointF(-5, 0.5), m + QPointF(5, 0.5));
    } else if (c.legend == "menu") {
        // Three bars at -4.5, 0 and 4.5 px from the centre.
        for (int i = -1; i <= 1; ++i) p.drawLine(m + QPointF(-6, i * 4.5), m + QPointF(6, i * 4.5));
    } else if (c.legend == "osk") {
        // A small keyboard: the outline, two rows of keys and the space bar.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(m.x() - 9, m.y() - 6, 18, 12), 2, 2);
        for (int i = -1; i <= 1; ++i) {
            // With the 1.6 px pen these points come out as dots: three keys in each of two rows.
            p.drawPoint(m + QPointF(i * 4.5, -2.5));
            p.drawPoint(m + QPointF(i * 4.5, 0.5));
        }
        p.drawLine(m + QPointF(-4, 3.5), m + QPointF(4, 3.5));
    } else {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(m, 7.5, 7.5);
        text(p, r, QStringLiteral("?"), uiFont(11, QFont::Bold), glyph);
    }
    p.restore();
}

void paintIndicator(QPainter& p, const ControlSpec& c, Face face) {
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    roundRect(p, r, r.height() / 2, QColor(0x11, 0x13, 0x17), kCardLine);
    // Every face but Disabled counts as lit, so hovered and pressed lamps look like normal ones;
    // only the bank lamp tells Pressed apart.
    bool on = face != Face::Disabled;
    if (c.legend == "AB") {
        // Bank A lit in the normal and hover faces, bank B in the pressed face, both dark
        // when disabled: the program picks the face that matches the active bank.
        bool bLit = face == Face::Pressed;
        // Each half is inset 4 px from its outer edge and 2 px from the centre line. With a width
        // of width/2 - 6, the two halves leave a 4 px gap.
        QRectF a(r.left() + 4, r.top() + 3, r.width() / 2 - 6, r.height() - 6);
        QRectF b(r.center().x() + 2, r.top() + 3, r.width() / 2 - 6, r.height() - 6);
        // A transparent fill draws nothing here, since roundRect's default line is also
        // transparent.
        roundRect(p, a, 4, on && !bLit ? withAlpha(kAccent, 60) : QColor(Qt::transparent));
        roundRect(p, b, 4, on && bLit ? withAlpha(kAccent, 60) : QColor(Qt::transparent));
        text(p, a, "A", uiFont(11, QFont::Bold), on && !bLit ? kAccent : kDim);
        text(p, b, "B", uiFont(11, QFont::Bold), on && bLit ? kAccent : kDim);
        return;
    }
    // The lamp sits 11 px in from the left with a 9 px glow, so the label, 20 px in, starts
    // exactly where the glow ends.
    QPointF lamp(r.left() + 11, r.center().y());
    if (on) {
        QRadialGradient glow(lamp, 9);
        glow.setColorAt(0, withAlpha(kAccent, 150));
        glow.setColorAt(1, withAlpha(kAccent, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(lamp, 9, 9);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(on ? kAccent : QColor(0x34, 0x38, 0x42));
    p.drawEllipse(lamp, 3.5, 3.5);
    // The label comes from the sublegend, upper-cased here.
    text(p, r.adjusted(20, 0, -4, 0), c.sublegend.toUpper(), uiFont(9, QFont::DemiBold),
         on ? kText : kMuted, Qt::AlignLeft | Qt::AlignVCenter);
}

void paintRate(QPainter& p, const ControlSpec& c, Face face) {
    ButtonColours b = buttonColours(face, false);
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    roundRect(p, r, 8, b.fill, b.line, face == Face::Pressed ? 1.5 : 1.0);
    QColor main = face == Face::Pressed ? kAccent : (face == Face::Disabled ? kDim : kText);
    QFont big = uiFont(14, QFont::Bold);
    QFont small = uiFont(9);
    double w1 = QFontMetricsF(big).horizontalAdvance(c.legend);
    double w2 = QFontMetricsF(small).horizontalAdvance(c.sublegend);
    // The number and its unit are measured and centred together as one run with a 3 px gap. Each
    // text box is one pixel wider than measured. Example: widths 30 and 18 on a face centred at 50
    // start the run at 50 - 25.5 = 24.5.
    double x = r.center().x() - (w1 + 3 + w2) / 2;
    text(p, QRectF(x, r.top(), w1 + 1, r.height()), c.legend, big, main,
         Qt::AlignLeft | Qt::AlignVCenter);
    // The unit sits 2 px lower than the number.
    text(p, QRectF(x + w1 + 3, r.top() + 2, w2 + 1, r.height()), c.sublegend, small,
         face == Face::Disabled ? kDim : kMuted, Qt::AlignLeft | Qt::AlignVCenter);
}

void paintFlip(QPainter& p, const ControlSpec& c, Face face) {
    ButtonColours b = buttonColours(face, false);
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    roundRect(p, r, 5, b.fill, b.line);
    // A legend of flip draws two opposed arrows. Any other legend is drawn as text, in kText when
    // normal and in the face's glyph colour otherwise.
    if (c.legend == "flip") {
        p.save();
        p.setPen(QPen(b.glyph, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPointF m = r.center();
        p.drawLine(m + QPointF(-6, -3), m + QPointF(6, -3));
        p.drawPolyline(QPolygonF({m + QPointF(3, -6), m + QPointF(6, -3), m + QPointF(3, 0)}));
        p.drawLine(m + QPointF(6, 3), m + QPointF(-6, 3));
        p.drawPolyline(QPolygonF({m + QPointF(-3, 0), m + QPointF(-6, 3), m + QPointF(-3, 6)}));
        p.restore();
        return;
    }
    text(p, r, c.legend, uiFont(11, QFont::Bold), face == Face::Normal ? kText : b.glyph);
}

void paintLogo(QPainter& p, const ControlSpec& c, Face face) {
    QRectF r = c.rect;
    QColor mark = face == Face::Disabled ? kDim : kAccent;
    QColor word = face == Face::Hover ? kAccent : (face == Face::Disabled ? kDim : kText);
    // Pressed overrides the word colour chosen above with a darkened accent, while the mark keeps
    // the full accent.
    if (face == Face::Pressed) word = kAccent.darker(130);
    // A faceted mark: two chevrons.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    // Both chevrons hang off o, 2 px in and on the vertical centre. The second starts 9 px further
    // right at alpha 120, and together they end 22 px in, before the word at 28.
    QPointF o(r.left() + 2, r.center().y());
    p.drawPolygon(QPolygonF({o + QPointF(0, -9), o + QPointF(7, -9), o + QPointF(13, 0),
                             o + QPointF(7, 9), o + QPointF(0, 9), o + QPointF(6, 0)}));
    p.setBrush(withAlpha(mark, 120));
    p.drawPolygon(QPolygonF({o + QPointF(9, -9), o + QPointF(14, -9), o + QPointF(20, 0),
                             o + QPointF(14, 9), o + QPointF(9, 9), o + QPointF(15, 0)}));
    p.restore();
    QFont f = uiFont(17, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    text(p, r.adjusted(28, 0, 0, 0), c.legend, f, word, Qt::AlignLeft | Qt::AlignVCenter);
}

void paintBadge(QPainter& p, const ControlSpec& c, Face face) {
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Only hover changes the outline and text; the pressed badge looks like the normal one.
    QColor line = face == Face::Hover ? QColor(0x45, 0x4c, 0x5c) : kCardLine;
    roundRect(p, r, r.height() / 2, QColor(0x1d, 0x20, 0x27), line);
    QFont f = uiFont(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    text(p, r, c.legend, f, face == Face::Disabled ? kDim : (face == Face::Hover ? kText : kMuted));
}

void paintWell(QPainter& p, const ControlSpec& c, Face face) {
    QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // A well with a legend gets an icon and an outline that brightens on hover. Without a legend
    // it is the same recessed field in every face.
    bool link = !c.legend.isEmpty();
    QColor line = link && face == Face::Hover ? QColor(0x45, 0x4c, 0x5c) : QColor(0x23, 0x27, 0x31);
    roundRect(p, r, 6, QColor(0x10, 0x12, 0x16), line);
    if (!link) return;
    QColor g = face == Face::Disabled ? kDim : (face == Face::Hover ? kText : kMuted);
    p.save();
    p.setPen(QPen(g, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPointF m = r.center();
    if (c.legend == "web") {
        p.drawEllipse(m, 8, 8);
        p.drawEllipse(m, 3.5, 8);
        p.drawLine(m + QPointF(-8, 0), m + QPointF(8, 0));
    } else if (c.legend == "chat") {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(m.x() - 8, m.y() - 7, 16, 11), 3, 3);
        bubble.moveTo(m + QPointF(-3, 4));
        bubble.lineTo(m + QPointF(-5, 8));
        bubble.lineTo(m + QPointF(1, 4));
        p.drawPath(bubble);
    } else {
        QPointF a = m + QPointF(-6, 0), b = m + QPointF(5, -6), d = m + QPointF(5, 6);
        p.drawLine(a, b);
        p.drawLine(a, d);
        p.setBrush(g);
        for (QPointF q : {a, b, d}) p.drawEllipse(q, 2.3, 2.3);
    }
    p.restore();
}

}  // namespace

SkinPainter::SkinPainter(std::vector<ControlSpec> controls) : controls_(std::move(controls)) {}

// Draws the fixed main-window background at MainLayout's size, whatever controls were given: body,
// deck, the two cards and the separators. The controls are painted over it afterwards.
void SkinPainter::paintChrome(QPainter& p) const {
    const QRectF all(0, 0, MainLayout::kWidth, MainLayout::kHeight);
    // The mask cuts the corners; the body is drawn a little larger so its edge is clean.
    p.fillRect(all, kBody);
    roundRect(p, all.adjusted(0.5, 0.5, -0.5, -0.5), MainLayout::kCornerRadius,
              vertical(all, kHeader, kBody), QColor(0x2a, 0x2e, 0x37));
    // Title bar separator and a faint RGB hairline under it.
    p.fillRect(QRectF(16, 56, all.width() - 32, 1), QColor(0x23, 0x27, 0x30));
    // Keyboard deck.
    QRectF deck(16, 112, 1068, 304);
    // The deck spans x 16 to 1084 and y 112 to 416; the accent line runs along its top, 24 px in
    // from each side.
    roundRect(p, deck, 14, vertical(deck, QColor(0x0f, 0x11, 0x15), kDeck),
              QColor(0x25, 0x29, 0x32));
    p.fillRect(QRectF(deck.left() + 24, deck.top() + 1, deck.width() - 48, 2),
               rgbAccent(deck, 150));
    // Soft under-glow at the deck's bottom edge.
    QLinearGradient glow(deck.bottomLeft() + QPointF(0, -22), deck.bottomLeft());
    glow.setColorAt(0, withAlpha(kAccent, 0));
    glow.setColorAt(1, withAlpha(kAccent, 14));
    roundRect(p, deck.adjusted(1, deck.height() - 22, -1, -1), 12, glow);
    // Cards: lighting on the left, report rate and links on the right.
    roundRect(p, QRectF(16, 432, 728, 164), 12, kCard, kCardLine);
    roundRect(p, QRectF(756, 432, 328, 164), 12, kCard, kCardLine);
    // This hairline splits the right card at y 526, 94 px below its top.
    p.fillRect(QRectF(772, 526, 296, 1), kCardLine);
    // Foot separator.
    p.fillRect(QRectF(16, 608, all.width() - 32, 1), QColor(0x23, 0x27, 0x30));
}

// Colour faces apply only to key caps. Every other control is then painted in its normal face, so
// the colour pictures differ from the normal one only in the keys.
void SkinPainter::paintControl(QPainter& p, const ControlSpec& c, Face face) {
    bool colourMode = face == Face::ColourOff || face == Face::ColourOn;
    bool isKey = c.look == Look::Key || c.look == Look::MacroKey;
    if (colourMode && !isKey) face = Face::Normal;
    switch (c.look) {
        case Look::Key:
            paintKeyCap(p, c, face, false);
            break;
        case Look::MacroKey:
            paintKeyCap(p, c, face, true);
            break;
        case Look::Tab:
            paintTab(p, c, face);
            break;
        case Look::Button:
            paintButton(p, c, face, false);
            break;
        case Look::Primary:
            paintButton(p, c, face, true);
            break;
        case Look::Rate:
            paintRate(p, c, face);
            break;
        case Look::TitleIcon:
            paintTitleIcon(p, c, face);
            break;
        case Look::Indicator:
            paintIndicator(p, c, face);
            break;
        case Look::Flip:
            paintFlip(p, c, face);
            break;
        case Look::Logo:
            paintLogo(p, c, face);
            break;
        case Look::Badge:
            paintBadge(p, c, face);
            break;
        case Look::Well:
            paintWell(p, c, face);
            break;
        case Look::None:
            break;
    }
}

QImage SkinPainter::window(Face face, qreal scale) const {
    // The main window at MainLayout's size, over paintChrome.
    return window(
        QSize(MainLayout::kWidth, MainLayout::kHeight), face,
        [this](QPainter& p) { paintChrome(p); }, scale);
}

QImage SkinPainter::window(QSize size, Face face, const std::function<void(QPainter&)>& background,
                           qreal scale) const {
    QImage img = canvas(size, scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    background(p);
    for (const ControlSpec& c : controls_) paintControl(p, c, face);
    return img;
}

QImage SkinPainter::mask(qreal scale) const {
    return mask(QSize(MainLayout::kWidth, MainLayout::kHeight), MainLayout::kCornerRadius, scale);
}

// Draws the window shape in black on white.
QImage SkinPainter::mask(QSize size, int cornerRadius, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(Qt::white);
    QPainter p(&img);
    // Hard edges: a pixel is in or out, never grey-white in between.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    p.end();
    // The dense twin is new to the skin: one bit a pixel keeps it small (9 MB as colour).
    if (scale > 1) return img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    return img;
}

// Unlike window, each control gets its own face from faceOf, so one picture can mix faces. Cards
// are drawn before the controls, over the same header and separator as the main window.
QImage SkinPainter::dialog(QSize size, const std::vector<QRectF>& cards,
                           const std::vector<ControlSpec>& controls,
                           const std::function<Face(const ControlSpec&)>& faceOf, qreal scale) {
    QImage img = canvas(size, scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF all(QPointF(0, 0), QSizeF(size));
    p.fillRect(all, kBody);
    roundRect(p, all.adjusted(0.5, 0.5, -0.5, -0.5), MainLayout::kCornerRadius,
              vertical(all, kHeader, kBody), QColor(0x2a, 0x2e, 0x37));
    p.fillRect(QRectF(16, 56, all.width() - 32, 1), QColor(0x23, 0x27, 0x30));
    // The accent hairline lies just under the separator, 40 px in from each side, at alpha 90.
    p.fillRect(QRectF(40, 57, all.width() - 80, 1), rgbAccent(all, 90));
    for (const QRectF& card : cards) roundRect(p, card, 12, kCard, kCardLine);
    for (const ControlSpec& c : controls) paintControl(p, c, faceOf(c));
    return img;
}

// Each arrow is drawn into its own cell of one sheet. pressed uses the pressed button colours,
// flipped keeps the normal fill with an accent outline, and either one turns the triangle accent.
QImage SkinPainter::arrowSheet(const std::vector<ArrowSpec>& arrows, QSize size,
                               qreal scale) const {
    QImage img = canvas(size, scale);
    img.fill(kHeader);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (const ArrowSpec& a : arrows) {
        QRectF r = QRectF(a.rect).adjusted(1.5, 1.5, -1.5, -1.5);
        ButtonColours b = buttonColours(a.pressed ? Face::Pressed : Face::Normal, false);
        roundRect(p, r, 5, b.fill, a.flipped ? withAlpha(kAccent, 160) : b.line);
        QPointF m = r.center();
        // d mirrors the triangle: its tip lies 3.5 px toward the pointed side and its 10 px tall
        // base 2.5 px back.
        double d = a.right ? 1 : -1;
        p.setPen(Qt::NoPen);
        p.setBrush(a.pressed || a.flipped ? kAccent : kText);
        p.drawPolygon(QPolygonF(
            {m + QPointF(3.5 * d, 0), m + QPointF(-2.5 * d, -5), m + QPointF(-2.5 * d, 5)}));
    }
    return img;
}

QImage SkinPainter::toggle(QSize size, bool on, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The track sits 3 px in from top and bottom and 2 from the sides. The knob is 6 px shorter
    // than the track, 3 px inside it, and at the right end when on. Example: 40x20 gives a 36x14
    // track and an 8 px knob.
    QRectF track = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 3, -2, -3);
    roundRect(p, track, track.height() / 2, on ? kAccentDeep : QColor(0x2a, 0x2e, 0x38),
              on ? kAccent : QColor(0x3a, 0x3f, 0x4b));
    double d = track.height() - 6;
    QRectF knob(on ? track.right() - 3 - d : track.left() + 3, track.top() + 3, d, d);
    roundRect(p, knob, d / 2, on ? QColor(Qt::white) : kMuted);
    return img;
}

QImage SkinPainter::direction(QSize size, Direction dir, bool pressed, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    ButtonColours b = buttonColours(pressed ? Face::Pressed : Face::Normal, false);
    roundRect(p, r, 6, b.fill, b.line);
    QColor g = pressed ? kAccent : kText;
    QPointF m = r.center();
    p.setPen(QPen(g, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Draws a shaft from from to to and a head at to. u is the unit direction and n its normal, so
    // each arm reaches 4 px back and 3.5 px sideways. from and to must differ, since len divides.
    auto arrow = [&](QPointF from, QPointF to) {
        p.drawLine(from, to);
        QPointF v = to - from;
        double len = std::hypot(v.x(), v.y());
        QPointF u = v / len, n(-u.y(), u.x());
        p.drawPolyline(QPolygonF({to - u * 4 + n * 3.5, to, to - u * 4 - n * 3.5}));
    };
    switch (dir) {
        case Direction::Left:
            arrow(m + QPointF(7, 0), m + QPointF(-7, 0));
            break;
        case Direction::Right:
            arrow(m + QPointF(-7, 0), m + QPointF(7, 0));
            break;
        case Direction::Up:
            arrow(m + QPointF(0, 6), m + QPointF(0, -7));
            break;
        case Direction::Down:
            arrow(m + QPointF(0, -6), m + QPointF(0, 7));
            break;
        // Outward and Inward pair two horizontal arrows around a small centre ring, pointing away
        // from it or toward it.
        case Direction::Outward:
            p.drawEllipse(m, 2, 2);
            arrow(m + QPointF(-4, 0), m + QPointF(-10, 0));
            arrow(m + QPointF(4, 0), m + QPointF(10, 0));
            break;
        case Direction::Inward:
            p.drawEllipse(m, 2, 2);
            arrow(m + QPointF(-11, 0), m + QPointF(-5, 0));
            arrow(m + QPointF(11, 0), m + QPointF(5, 0));
            break;
    }
    return img;
}

QImage SkinPainter::swatch(QSize size, QColor colour, bool selected, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2.5, 2.5, -2.5, -2.5);
    // Unselected swatches keep a faint black outline at alpha 120; selected ones get a 2 px white
    // outline.
    roundRect(p, r, 5, colour, selected ? QColor(Qt::white) : withAlpha(Qt::black, 120),
              selected ? 2.0 : 1.0);
    // The check mark is dark on light colours (lightness above 150) and white otherwise, so it
    // stays visible.
    if (selected) {
        p.setPen(QPen(colour.lightness() > 150 ? kDeck : QColor(Qt::white), 2, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        QPointF m = r.center();
        p.drawPolyline(QPolygonF({m + QPointF(-4, 0), m + QPointF(-1, 3), m + QPointF(4, -3)}));
    }
    return img;
}

QImage SkinPainter::tool(QSize size, int which, bool pressed, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    ButtonColours b = buttonColours(pressed ? Face::Pressed : Face::Normal, false);
    roundRect(p, r, 6, b.fill, b.line);
    QColor g = pressed ? kAccent : kText;
    QPointF m = r.center();
    p.setPen(QPen(g, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // which 0 draws the brush; any other value draws the drop.
    if (which == 0) {
        // A brush: paints single keys.
        p.drawLine(m + QPointF(5, -6), m + QPointF(-1, 1));
        p.setBrush(g);
        p.drawEllipse(m + QPointF(-3, 3), 3, 3);
    } else {
        // A drop: the base colour under every key.
        QPainterPath drop;
        drop.moveTo(m + QPointF(0, -7));
        drop.cubicTo(m + QPointF(6, 0), m + QPointF(5, 6), m + QPointF(0, 6));
        drop.cubicTo(m + QPointF(-5, 6), m + QPointF(-6, 0), m + QPointF(0, -7));
        p.drawPath(drop);
    }
    return img;
}

QImage SkinPainter::slider(QSize size, int position, bool speed, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double pad = 10;
    double left = pad, right = size.width() - pad, y = size.height() / 2.0;
    // position is a step from 0 to 4 along the track between 10 px pads, and ticks up to it are
    // lit. Example: a width of 200 gives a track from 10 to 190, and position 2 puts the knob at x
    // 100.
    double x = left + (right - left) * position / 4.0;
    roundRect(p, QRectF(left, y - 2, right - left, 4), 2, QColor(0x2a, 0x2e, 0x38));
    QLinearGradient fill(QPointF(left, y), QPointF(right, y));
    // speed swaps the accent pair for the last two stops of rgbAccent.
    fill.setColorAt(0, speed ? QColor(0x4d, 0x8d, 0xff) : kAccentDeep);
    fill.setColorAt(1, speed ? QColor(0xb3, 0x6b, 0xff) : kAccent);
    roundRect(p, QRectF(left, y - 2, x - left, 4), 2, fill);
    p.setPen(Qt::NoPen);
    for (int i = 0; i <= 4; ++i) {
        double tx = left + (right - left) * i / 4.0;
        p.setBrush(i <= position ? withAlpha(Qt::white, 120) : QColor(0x3a, 0x3f, 0x4b));
        p.drawEllipse(QPointF(tx, y), 1.6, 1.6);
    }
    // A dark shadow 1 px below the knob, then the white knob with a 2 px outline.
    p.setBrush(withAlpha(Qt::black, 90));
    p.drawEllipse(QPointF(x, y + 1), 8, 8);
    roundRect(p, QRectF(x - 7, y - 7, 14, 14), 7, QColor(Qt::white),
              speed ? QColor(0x4d, 0x8d, 0xff) : kAccent, 2);
    return img;
}

QImage SkinPainter::progress(QSize size, int frame, qreal scale) {
    QImage img = canvas(size, scale);
    img.fill(kBody);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF track = QRectF(QPointF(0, 0), QSizeF(size))
                       .adjusted(1, size.height() / 2.0 - 3, -1, -(size.height() / 2.0 - 3));
    roundRect(p, track, 3, QColor(0x22, 0x26, 0x2e));
    // A lit segment that sweeps left to right over the ten frames.
    double seg = track.width() * 0.3;
    // The segment is 30 percent of the track wide and moves from just left of the track to its
    // right edge over frames 0 to 9, clipped to the track. At frame 0 and at frame 9 the clipped
    // width is zero, so nothing is lit.
    double x = track.left() - seg + (track.width() + seg) * frame / 9.0;
    QRectF lit = QRectF(x, track.top(), seg, track.height()).intersected(track);
    QLinearGradient g(lit.topLeft(), lit.topRight());
    g.setColorAt(0, withAlpha(kAccent, 0));
    g.setColorAt(0.6, kAccent);
    g.setColorAt(1, QColor(0xb3, 0xf5, 0xec));
    if (lit.width() > 0) roundRect(p, lit, 3, g);
    return img;
}

QImage SkinPainter::trayIcon(int id, int size, qreal scale) {
    // A transparent premultiplied image, so the icon's surroundings show through.
    QImage img = canvas(QSize(size, size), scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);  // drawn on a 64-pixel grid
    // id 128 gets grey keys, 141 the accent, and any other id a third colour. Only 142 adds the
    // ring below.
    QColor keys =
        id == 128 ? QColor(0x9a, 0xa1, 0xaf) : (id == 141 ? kAccent : QColor(0xff, 0xb5, 0x47));
    QRectF body(3, 16, 58, 34);
    roundRect(p, body, 7, QColor(0x1c, 0x1f, 0x26), keys, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(keys);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col)
            p.drawRoundedRect(QRectF(10 + col * 7.8, 22 + row * 8, 5.5, 5), 1.2, 1.2);
    p.drawRoundedRect(QRectF(17, 39, 30, 5), 1.5, 1.5);
    if (id == 142) {
        // Busy: a ring of dots in the corner.
        QPointF c(50, 50);
        roundRect(p, QRectF(c.x() - 12, c.y() - 12, 24, 24), 12, QColor(0x1c, 0x1f, 0x26));
        for (int i = 0; i < 8; ++i) {
            // Eight dots at 45-degree steps on a 7.5 px circle, with alpha rising from 70 to 231.
            double a = i * M_PI / 4;
            p.setBrush(withAlpha(keys, 70 + i * 23));
            p.drawEllipse(c + QPointF(std::cos(a) * 7.5, std::sin(a) * 7.5), 2.2, 2.2);
        }
    }
    return img;
}

}  // namespace skingen
