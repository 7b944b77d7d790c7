// The profile manager dialog in the main window: not built yet.

#include "gui/app/MainWindowParts.h"

namespace tessera {

std::unique_ptr<MainWindowPart> createProfileDialogPart(MainWindowContext& /*context*/) {
    return nullptr;
}

}  // namespace tessera
