#include "CompositePainter.h"

namespace skingen {

namespace {

bool isPageButtonOrClear(const QString& key) {
    return key == "CONTROL_KEY" || key == "CONTROL_MACRO" || key == "CONTROL_MEDIA" ||
           key == "CONTROL_FUNCTION" || key == "CONTROL_CLEAR";
}

}  // namespace

CompositePainter::CompositePainter(std::vector<CompositeControl> controls)
    : controls_(std::move(controls)) {}

QImage CompositePainter::window(CompositeSet set, Face face, qreal scale) const {
    std::vector<ControlSpec> shown;
    for (const CompositeControl& c : controls_) {
        if (CompositeLayout::shows(c, set)) shown.push_back(c.control);
    }
    const QString lit = CompositeLayout::pageButtonKey(set);
    auto faceOf = [&](const ControlSpec& c) {
        // Fields and lists draw themselves over a calm well in every state.
        if (c.look == Look::Well) return Face::Normal;
        if (c.key == lit) return face == Face::Disabled ? Face::Disabled : Face::Pressed;
        if (set == CompositeSet::Macro2 && isPageButtonOrClear(c.key)) return Face::Disabled;
        return face;
    };
    return SkinPainter::dialog(QSize(CompositeLayout::kWidth, CompositeLayout::kHeight),
                               {CompositeLayout::pagePanel()}, shown, faceOf, scale);
}

QImage CompositePainter::mask(qreal scale) const {
    return SkinPainter::mask(QSize(CompositeLayout::kWidth, CompositeLayout::kHeight),
                             MainLayout::kCornerRadius, scale);
}

}  // namespace skingen
