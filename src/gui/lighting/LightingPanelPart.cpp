// The lighting panel in the main window: not built yet.

#include "gui/app/MainWindowParts.h"

namespace tessera {

std::unique_ptr<MainWindowPart> createLightingPanelPart(MainWindowContext& /*context*/) {
    return nullptr;
}

}  // namespace tessera
