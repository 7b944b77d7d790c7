// The composite key editor in the main window: not built yet.

#include "gui/app/MainWindowParts.h"

namespace tessera {

std::unique_ptr<MainWindowPart> createKeyEditorPart(MainWindowContext& /*context*/) {
    return nullptr;
}

}  // namespace tessera
