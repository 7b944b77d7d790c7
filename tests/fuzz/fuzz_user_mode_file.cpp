// A user lighting-mode file from anywhere (the per-user "UserDengColor_<p>.userd" or the
// shipped default): loading its names and current mode builds the colour page sent to the
// keyboard. Nothing may read outside the file, and the page keeps its fixed size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratchFile.h"
#include "core/lighting/KeyColourModel.h"
#include "core/platform/PathTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessera::PathTable paths = [] {
        tessera::PathTable table;
        const std::string file = tessera::fuzz::makeScratchFile("fuzz-usermode", "x");
        table.userFolder = file.substr(0, file.size() - 1);
        table.userColourPrefix = table.userFolder + "UserDengColor_";
        table.exeFolder = table.userFolder;
        table.skinFolder = table.userFolder;
        table.userColourDefault = table.userColourPrefix;
        return table;
    }();
    const int profile = size > 0 ? data[0] % 3 : 0;
    tessera::fuzz::writeInput(paths.userColourPrefix + std::to_string(profile) + ".userd", data,
                              size);

    tessera::KeyColourModel model(paths);
    model.loadUserModeNames(profile);
    const tessera::LightingTransaction upload = model.loadUserMode(profile);
    (void)upload;
    if (model.currentMode() < 0 || model.currentMode() > 9) std::abort();
    return 0;
}
