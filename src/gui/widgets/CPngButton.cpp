/*
 * Draws a QAbstractButton entirely from ButtonFaces. currentFace() picks one of five pictures,
 * paintFace() copies the button-sized rectangle at the faces' origin, and paintOverFace() layers
 * the key colour, focus ring, mark and caption over it. Each state setter ends in repaintFace(),
 * which repaints the button itself or, after setDrawnBy(), the covering widget's area over it. The
 * fitted caption is kept until the text, font or caption rectangle changes.
 */
#include "gui/widgets/CPngButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include "gui/skin/SkinPalette.h"
#include "gui/skin/SkinPictures.h"
#include "gui/widgets/CPngButtonAccessible.h"

namespace tessera {

namespace {
const QColor kMarkColour(0x36, 0xd6, 0xc3);
}

CPngButton::CPngButton(QWidget* parent) : QAbstractButton(parent) {
    // WA_Hover plus mouse tracking deliver enter, leave and move events with no mouse button held.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    installCPngButtonAccessible();
    // Tab reaches it; a mouse click does not move the focus (and its ring) there.
    setFocusPolicy(Qt::TabFocus);
    // Stored in ButtonFace order: normal, hover, pressed, disabled, extra.
    captionColours_ = {QColor(0xe9, 0xec, 0xf2), QColor(Qt::white), QColor(0xbf, 0xf7, 0xef),
                       QColor(0x4d, 0x52, 0x5c), QColor(0xbf, 0xf7, 0xef)};
}

void CPngButton::setFaces(const ButtonFaces& faces) {
    faces_ = faces;
    repaintFace();
}

ButtonFace CPngButton::currentFace() const {
    // The order of the checks sets the priority. A disabled two-state button shows Disabled, and a
    // pressed, selected button shows Pressed, not Extra.
    if (!isEnabled()) return ButtonFace::Disabled;
    if (twoState_) return indicatorOn_ ? ButtonFace::Pressed : ButtonFace::Normal;
    if (isDown()) return ButtonFace::Pressed;
    if (hovered_) return ButtonFace::Hover;
    if (selected_) return ButtonFace::Extra;
    return ButtonFace::Normal;
}

void CPngButton::setSelected(bool selected) {
    // Returning early avoids both a needless repaint and a false accessibility announcement.
    if (selected_ == selected) return;
    selected_ = selected;
    repaintFace();
    announceSelectionChange(*this);
}

void CPngButton::setTwoState(bool twoState) {
    twoState_ = twoState;
    repaintFace();
}

void CPngButton::setIndicatorOn(bool on) {
    indicatorOn_ = on;
    repaintFace();
}

void CPngButton::setCaptionFont(const QString& family, int pointSize, bool bold) {
    QFont f(family.isEmpty() ? defaultCaptionFamily() : family);
    // A point size of zero or less keeps the family's default size.
    if (pointSize > 0) f.setPointSize(pointSize);
    f.setBold(bold);
    captionFont_ = f;
    // The cache is keyed on text and rectangle only, so a font change must invalidate it here.
    captionCache_.valid = false;
    repaintFace();
}

void CPngButton::setCaptionRect(const QRect& rect) {
    captionRect_ = rect;
    repaintFace();
}

QRect CPngButton::captionRect() const {
    return captionRect_.isEmpty() ? rect() : captionRect_;
}

std::optional<CPngButton::FittedCaption> CPngButton::fittedCaption() const {
    if (!captionFont_) return std::nullopt;
    FittedCaption fitted{*captionFont_, text()};
    const qreal room = captionRect().width();
    auto tooWide = [&] { return QFontMetricsF(fitted.font).horizontalAdvance(fitted.text) > room; };
    // Shrinks in half points and stops at the first size that fits. From 10 it tries 9.5, 9 and so
    // on down to 7.0; 6.5 would fail the test.
    while (tooWide() && fitted.font.pointSizeF() - 0.5 >= kMinCaptionPointSize)
        fitted.font.setPointSizeF(fitted.font.pointSizeF() - 0.5);
    if (tooWide())
        fitted.text = QFontMetricsF(fitted.font).elidedText(fitted.text, Qt::ElideRight, room);
    return fitted;
}

void CPngButton::setCaptionColor(ButtonFace face, const QColor& colour) {
    captionColours_[static_cast<int>(face)] = colour;
    repaintFace();
}

void CPngButton::setMarked(bool marked) {
    if (marked_ == marked) return;
    marked_ = marked;
    repaintFace();
}

void CPngButton::setKeyColour(std::optional<QColor> colour, bool repaint) {
    keyColour_ = colour;
    if (repaint) repaintFace();
}

QSize CPngButton::sizeHint() const {
    return size().isValid() ? size() : QSize(1, 1);
}

const std::optional<CPngButton::FittedCaption>& CPngButton::cachedCaption() const {
    const QString shown = text();
    const QRect room = captionRect();
    // A change of text or caption rectangle refits; a font change has already cleared valid.
    if (!captionCache_.valid || captionCache_.text != shown || captionCache_.rect != room) {
        captionCache_.text = shown;
        captionCache_.rect = room;
        captionCache_.fitted = fittedCaption();
        captionCache_.valid = true;
    }
    return captionCache_.fitted;
}

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // a dense face at 150 %
    paintButton(p);
}

void CPngButton::paintButton(QPainter& p, QPoint at) const {
    paintFace(p, at);
    paintOverFace(p, at);
}

void CPngButton::paintFace(QPainter& p, QPoint at) const {
    const QPixmap& image = faces_.image(currentFace());
    if (!image.isNull()) {
        // The face sits one pixel up and left of the skin origin. Origin (50, 80) with size 40 x
        // 20 gives source (49, 79, 40 x 20) in layout pixels, which picturePart() scales to the
        // surface's own pixels.
        const QRect source(faces_.origin - QPoint(1, 1), size());
        p.drawPixmap(QRectF(QRect(at, size())), image,
                     picturePart(source, image.devicePixelRatio()));
    }
}

void CPngButton::paintOverFace(QPainter& p, QPoint at) const {
    if (keyColour_) {
        // The key's light, as a wash over the cap (its corner pixels left out) and a brighter
        // edge at its foot.
        QColor wash = *keyColour_;
        wash.setAlpha(95);
        // The wash covers an inset cap. A 40 x 30 button gives a cap at (4, 3) of 32 x 21,
        // translated to `at`.
        const QRect cap = rect().adjusted(4, 3, -4, -6).translated(at);
        if (!cap.isEmpty()) {
            const QRect inner = cap.adjusted(1, 0, -1, 0);
            // The top and bottom rows are one pixel narrower at each end, which leaves out the
            // cap's four corner pixels.
            p.fillRect(QRect(inner.left(), cap.top(), inner.width(), 1), wash);
            // The height checks keep rows from being filled twice. A one-row cap gets only the top
            // row, and a two-row cap gets top and bottom with no middle.
            if (cap.height() > 2) p.fillRect(cap.adjusted(0, 1, 0, -1), wash);
            if (cap.height() > 1)
                p.fillRect(QRect(inner.left(), cap.bottom(), inner.width(), 1), wash);
        }
        // The foot edge is two rows starting five above the bottom, inset six pixels on each side,
        // in the full unwashed colour.
        p.fillRect(QRect(at.x() + 6, at.y() + height() - 5, width() - 12, 2), *keyColour_);
    }
    // Asked of every key each frame: the focus widget is compared first, as hasFocus() costs
    // more (it looks through the window's focus object too).
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || focusProxy()) && hasFocus())
        SkinPalette::paintFocusRing(p, QRect(at, size()));
    // Returns before save() and translate() when neither the mark nor a caption will be drawn.
    if (!marked_ && !hasCaption()) return;
    // The rarer parts, drawn in the button's own coordinates.
    p.save();
    // Translating lets the mark and captionRect(), both in button coordinates, land at `at`.
    p.translate(at);
    if (marked_) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kMarkColour);
        // A dot of radius 2.5 centred 9.5 from the right edge and 8.5 from the top.
        p.drawEllipse(QPointF(width() - 9.5, 8.5), 2.5, 2.5);
        p.restore();
    }
    if (const auto& caption = cachedCaption(); caption && !caption->text.isEmpty()) {
        p.setFont(caption->font);
        // The caption colour follows the face, so it changes with hover, press, disable and
        // selection.
        p.setPen(captionColours_[static_cast<int>(currentFace())]);
        p.drawText(captionRect(), Qt::AlignCenter | Qt::TextSingleLine, caption->text);
    }
    p.restore();
}

void CPngButton::setDrawnBy(QWidget* surface) {
    drawnBy_ = surface;
}

void CPngButton::setText(const QString& text) {
    QAbstractButton::setText(text);
    repaintFace();
}

void CPngButton::repaintFace() {
    if (drawnBy_)
        drawnBy_->update(geometry().translated(-drawnBy_->pos()));
    else
        update();
}

bool CPngButton::event(QEvent* event) {
    // The base class runs first, so isDown() already reflects the press when the repaint is asked
    // for.
    const bool handled = QAbstractButton::event(event);
    // Pressing, releasing and dragging change the face without a call of ours.
    if (drawnBy_) {
        // These events change the face through base-class state that no setter here sees, so the
        // covering surface has to be told explicitly.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Show:
            case QEvent::Hide:
                repaintFace();
                break;
            default:
                break;
        }
    }
    return handled;
}

void CPngButton::keyPressEvent(QKeyEvent* event) {
    // Return presses a focused button as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Auto-repeat is ignored, so holding Return clicks once. The key is consumed either way,
        // while Return with a modifier goes to the base class.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CPngButton::focusInEvent(QFocusEvent* event) {
    // The focus ring follows hasFocus(), so gaining or losing focus needs a repaint.
    repaintFace();
    QAbstractButton::focusInEvent(event);
}

void CPngButton::focusOutEvent(QFocusEvent* event) {
    repaintFace();
    QAbstractButton::focusOutEvent(event);
}

void CPngButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    repaintFace();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    repaintFace();
    QAbstractButton::leaveEvent(event);
}

void CPngButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) repaintFace();
    QAbstractButton::changeEvent(event);
}

}  // namespace tessera
