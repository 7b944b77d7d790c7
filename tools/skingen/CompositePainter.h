#pragma once
// Draws the key editor's pictures: one set of four state images per page (normal, over,
// down, disable) and the window's shape, in the main window's style.

#include <QImage>
#include <vector>

#include "CompositeLayout.h"
#include "SkinPainter.h"

namespace skingen {

class CompositePainter {
  public:
    // `controls` carry the positions read back from the layout file.
    explicit CompositePainter(std::vector<CompositeControl> controls);

    // The whole window as set `set` shows it in state `face`: the set's page button lit,
    // in the macro-only set the other page buttons and clear greyed out, and only the
    // surfaces of the set's own page.
    // Drawn at `scale` device pixels per layout pixel.
    QImage window(CompositeSet set, Face face, qreal scale) const;
    QImage mask(qreal scale) const;

  private:
    std::vector<CompositeControl> controls_;
};

}  // namespace skingen
