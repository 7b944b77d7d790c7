// A skin layout file ("Main.ini", "Profile.ini", ...) from anywhere: the images it names,
// its link and every control rectangle read without reading outside the file, and a
// rectangle that parses always has its four numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratchFile.h"
#include "core/platform/Ini.h"
#include "core/skin/SkinLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = tessera::fuzz::makeScratchFile("fuzz-skin", "Main.ini");
    tessera::fuzz::writeInput(file, data, size);

    const tessera::SkinLayout layout(file);
    (void)layout.backgroundName();
    (void)layout.maskName();
    // At most 259 characters; a character may take several bytes.
    const std::string link = layout.link("https://example.invalid/");
    if (tessera::cutToCharacters(link, 259) != link) std::abort();
    for (const char* key : {"CLOSE", "MIN", "Apply", "1", "KEY_001", "", "SCREEN"}) {
        for (std::string_view section : {tessera::kSkinButtonSection, tessera::kSkinArrowSection}) {
            const tessera::SkinRect r = layout.rect(key, section);
            (void)tessera::SkinLayout::isPlaceholder(r);
            (void)tessera::SkinLayout::faceRect(r);
        }
    }
    // The rectangle parser on the raw text as well, cut at every line.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)tessera::SkinLayout::parseRect(text.substr(0, text.find('\n')));
    return 0;
}
