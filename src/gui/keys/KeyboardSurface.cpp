/*
 * Draws the window background and all covered key buttons in one widget that lies over them but
 * passes every mouse event through to them. Each button is told to route its repaints here, and
 * repaintArea turns them into one update of the surface.
 */
#include "gui/keys/KeyboardSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "gui/skin/CBaseDialog.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {

KeyboardSurface::KeyboardSurface(QWidget& window, std::vector<CPngButton*> keys)
    : QWidget(&window), keys_(std::move(keys)) {
    setObjectName(QStringLiteral("keyboardSurface"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It draws every pixel it covers: nothing under it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QRect area;
    for (const CPngButton* key : keys_) area |= key->geometry();
    setGeometry(area);
    for (CPngButton* key : keys_) key->setDrawnBy(this);
    if (!keys_.empty()) {
        // Above the key buttons, below every control created after them.
        stackUnder(keys_.back());
        // Together with the line above, this puts the surface directly above the last key button.
        keys_.back()->stackUnder(this);
    }
}

void KeyboardSurface::repaintArea(const QRect& area) {
    // Converts to surface coordinates and clips. For example, with the surface at (100,50), a
    // window rectangle at (120,60) of size 10×10 becomes (20,10) of size 10×10.
    const QRect local = area.translated(-pos()) & rect();
    if (!local.isEmpty()) update(local);
}

void KeyboardSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const auto* dialog = qobject_cast<const CBaseDialog*>(parentWidget());
    if (dialog && !dialog->shapedBackground().isNull()) {
        // Source replaces pixels, alpha included, instead of blending them over stale contents;
        // buttons are then blended with SourceOver.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& part : event->region())
            p.drawImage(part.topLeft(), dialog->shapedBackground(), part.translated(pos()));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const QRect dirty = event->rect();
    for (const CPngButton* key : keys_) {
        if (key->isHidden()) continue;
        const QRect place = key->geometry().translated(-pos());
        // Only the bounding rectangle of the dirty region is tested, so a button may be painted
        // outside the changed parts.
        if (!place.intersects(dirty)) continue;
        key->paintButton(p, place.topLeft());
    }
}

}  // namespace tessera
