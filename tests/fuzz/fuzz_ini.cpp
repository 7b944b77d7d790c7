// INI reader and writer on arbitrary file contents: no crash, no read out of bounds, and a
// value just written reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratchFile.h"
#include "core/platform/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = tessera::fuzz::makeScratchFile("fuzz-ini", "fuzz.ini");
    tessera::fuzz::writeInput(file, data, size);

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
