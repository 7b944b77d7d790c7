// INI reader and writer on arbitrary file contents: no crash, no read out of bounds, and a
// value just written reads back unchanged.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/Ini.h"

namespace {

const std::string& scratchFile() {
    static const std::string path = [] {
        // A memory-backed folder where there is one: every write syncs to disk.
        const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "fuzz-ini-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern + "/fuzz.ini";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = scratchFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    for (const char* section : {"TEXT", "Main", "", "[x"}) {
        for (const char* key : {"KEY", "1", "", "a=b"}) {
            for (std::size_t capacity : {0u, 1u, 2u, 5u, 260u}) {
                const std::string value = tessera::iniRead(file, section, key, "#Error", capacity);
                if (capacity > 0 && tessera::cutToCharacters(value, capacity - 1) != value) abort();
            }
            (void)tessera::iniLookup(file, section, key);
        }
    }

    for (const char* value : {" padded ", "\"quoted\""}) {
        if (!tessera::iniWrite(file, "Fuzz", "Key", value)) abort();
        if (tessera::iniLookup(file, "fuzz", "KEY") != std::string(value)) abort();
    }
    return 0;
}
