// The registry file on arbitrary contents: typed reads never crash, and values written
// read back with their type.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratchFile.h"
#include "core/platform/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = tessera::fuzz::makeScratchFile("fuzz-registry", "registry.ini");
    tessera::fuzz::writeInput(file, data, size);

    tessera::Registry registry(file);
    tessera::AppSettings settings(registry);
    for (const char* name : {"dwLanguageId", "Flip", "PROFILE00", ""}) {
        const auto dword = registry.readDword(tessera::kAppKeyPath, name);
        const auto text = registry.readString(tessera::kAppKeyPath, name);
        if (dword && text) abort();  // one type at a time
        (void)settings.getString("PROFILES", name, "0");
    }

    if (!registry.writeDword(tessera::kAppKeyPath, "dwLanguageId", 0x040C)) abort();
    if (registry.readDword(tessera::kAppKeyPath, "DWLANGUAGEID") != 0x040Cu) abort();
    for (const char* value : {"dword:00000001", " 1 "}) {
        if (!settings.setString("PROFILES", "Flip", value)) abort();
        if (settings.getString("profiles", "flip", "#") != value) abort();
    }
    return 0;
}
