#pragma once
// The process-wide objects the program builds before its main window: the paths, the
// registry file and the settings store in it, the language tables, the device library, what
// is known of the keyboard, the working profile and the single-instance lock.

#include <optional>

#include "core/device/KeyboardState.h"
#include "core/device/NexlinkApi.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

struct AppServices {
    explicit AppServices(PathTable table)
        : paths(std::move(table)),
          registry(Registry::forCurrentUser()),
          settings(registry),
          lang(paths.exeFolder, registry) {
        // Until the keyboard's own default layer is read, the built-in one stands in for it.
        initialiseDefaultLayer(keyboard);
    }
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    PathTable paths;
    Registry registry;
    AppSettings settings;
    LanguageTables lang;
    KeyboardState keyboard;
    WorkingProfileStore working;
    InstanceLock instanceLock;
    // The device library: bound from the program folder on first use, unless a table of
    // functions was put here before (tests that need no keyboard).
    std::optional<NexlinkBinding> nexlink;

    const NexlinkBinding& deviceLibrary() {
        if (!nexlink) nexlink = bindNexlink(paths.deviceLibrary);
        return *nexlink;
    }
};

}  // namespace tessera
