#pragma once
// Small conversions and look-ups every class of the lighting panel shares.

#include <QColor>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/lighting/Colour.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelView.h"
#include "gui/mainwindow/MainWindowContext.h"

namespace tessera {

inline QColor toQColor(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

inline Colour fromQColor(const QColor& c) {
    return makeColour(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
}

// The on-board profile every lighting write goes to.
inline int selectedProfile(const MainWindowContext& context) {
    return context.link.keyboard().selectedProfile.load();
}

inline bool lightingPanelOpen(const MainWindowContext& context) {
    return context.lighting.state().panelOpen;
}

// The reactive effects show the reactive colour button instead of the main one.
inline bool showsReactiveColour(int effect) {
    return isPanelControlVisible(control::kReactiveColour, true, effect);
}

// The colour the RGB boxes stand for: the paint colour in the user-defined effect, the
// reactive colour in the reactive effects, the main colour otherwise.
inline Colour rgbEntryColour(const MainWindowContext& context) {
    const LightingState& state = context.lighting.state();
    if (state.effect == kUserDefinedEffect) return context.colours.settings().paintColour;
    return showsReactiveColour(state.effect) ? state.reactiveColour : state.mainColour;
}

}  // namespace tessera
