#include "core/skin/DensePictureName.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

// The twin's name goes before the extension of the file's own name only: a dot in a folder
// name (a hidden folder, a versioned one) is not an extension.
TEST(DensePictureName, ScaleGoesBeforeTheFilesOwnExtension) {
    const struct {
        const char* name;
        const char* dense;
    } cases[] = {
        {"main_bg.jpg", "main_bg@2x.jpg"},
        {"/usr/lib/tessera/Skins/main_mask.bmp", "/usr/lib/tessera/Skins/main_mask@2x.bmp"},
        {"archive.tar.bmp", "archive.tar@2x.bmp"},
        {"/home/a/.local/Skins/noextension", "/home/a/.local/Skins/noextension@2x"},
        {"/opt/skin.v2/hong.bmp", "/opt/skin.v2/hong@2x.bmp"},
        {"", "@2x"},
    };
    for (const auto& c : cases) EXPECT_EQ(densePictureName(c.name, 2), c.dense) << c.name;
}

}  // namespace
}  // namespace tessera
