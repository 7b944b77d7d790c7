// The registry file on arbitrary contents: typed reads never crash, and values written
// read back with their type.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/Registry.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = [] {
        // A memory-backed folder where there is one: every write syncs to disk.
        const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "fuzz-registry-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern + "/registry.ini";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = scratchFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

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
