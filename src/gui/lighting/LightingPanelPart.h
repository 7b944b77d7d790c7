#pragma once
// The lighting panel's part of the main window: created once by the main window, it follows
// the window's events (a keyboard's arrival, its own lighting change, a profile button, the
// language, key clicks) and restores the lighting defaults when the keys are reset with the
// panel open.

#include <memory>

#include "gui/mainwindow/MainWindowParts.h"

namespace tessera {

std::unique_ptr<MainWindowPart> createLightingPanelPart(MainWindowContext& context);

}  // namespace tessera
