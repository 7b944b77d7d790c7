// A language table next to the executable (Lang0409.ini, ...), in UTF-8 or UTF-16 with a
// byte-order mark: every lookup the windows make returns a text of at most 259 characters
// without reading outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratchFile.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/Ini.h"
#include "core/platform/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string table = tessera::fuzz::makeScratchFile("fuzz-lang", "Lang0409.ini");
    static const std::string folder = table.substr(0, table.rfind('/') + 1);
    static tessera::Registry registry(folder + "registry.ini");
    static const bool chosen = registry.writeDword(tessera::kAppKeyPath, "dwLanguageId", 0x0409);
    if (!chosen) std::abort();
    tessera::fuzz::writeInput(table, data, size);

    const tessera::LanguageTables languages(folder, registry);
    for (const char* key : {"MAIN_TITLE", "PROFILE_FORMAT_ERROR", "1", "", "#Error"}) {
        for (const std::string& text :
             {languages.text(key), languages.lightText(key), languages.modeName(key)}) {
            if (tessera::cutToCharacters(text, 259) != text) std::abort();
        }
    }
    return 0;
}
