#pragma once
// The process-wide objects the program builds before its main window: the paths, the
// registry file and the settings store in it, the language tables, the shared state and the
// single-instance lock.

#include "core/keys/KeyAssignmentLayer.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/AppState.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"

namespace tessera {

struct AppServices {
    explicit AppServices(PathTable table)
        : paths(std::move(table)),
          registry(Registry::forCurrentUser()),
          settings(registry),
          lang(paths.exeFolder, registry) {
        // Until the keyboard's own default layer is read, the built-in one stands in for it.
        initialiseDefaultLayer(state);
    }
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    PathTable paths;
    Registry registry;
    AppSettings settings;
    LanguageTables lang;
    AppState state;
    InstanceLock instanceLock;
};

}  // namespace tessera
