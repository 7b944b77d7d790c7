#pragma once
// The colours of the default skin for everything the toolkit draws itself: message boxes,
// menus, tooltips, file dialogs and the plain controls on the skinned windows. Without it
// those appear as light system dialogs against the dark skin.

#include <QPalette>
#include <QString>

class QApplication;
class QPainter;
class QRect;

namespace tessera {

class SkinPalette {
  public:
    // The dark palette, with a dimmed disabled group.
    static QPalette palette();
    // Gives the whole program the palette (tooltips included) and a style that follows it.
    static void apply(QApplication& application);
    // The keyboard focus on a skinned control: a ring in the accent colour just inside `area`.
    static void paintFocusRing(QPainter& painter, const QRect& area);
    // The style sheet of a plain caption beside a skinned control: small muted text.
    static QString labelStyle();
};

}  // namespace tessera
