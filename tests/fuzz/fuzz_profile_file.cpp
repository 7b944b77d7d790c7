// Profile files from anywhere: the check and the load never read outside the file, a file
// the check accepts always loads, and a loaded profile saves to a file the check accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/profiles/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const tessera::ProfileFileCheck check = tessera::checkProfileBytes(bytes);
    auto profile = std::make_unique<tessera::WorkingProfile>();
    const bool loaded = tessera::decodeProfileFile(bytes, *profile);
    if (check.valid() && !loaded) std::abort();
    if (loaded) {
        const auto saved = tessera::encodeProfileFile(*profile);
        if (!tessera::checkProfileBytes(saved).valid()) std::abort();
    }
    return 0;
}
