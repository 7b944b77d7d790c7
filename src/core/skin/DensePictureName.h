#pragma once
// Where a skin picture drawn for high-density screens lies: next to the picture, its name
// with "@<scale>x" before the extension ("main_bg.jpg" drawn twice as dense is
// "main_bg@2x.jpg"). The skin generator writes these files and the program reads them.

#include <string>
#include <string_view>

namespace tessera {

// The one denser scale the skin is drawn at besides its layout pixels.
inline constexpr int kDenseSkinScale = 2;

std::string densePictureName(std::string_view name, int scale);

}  // namespace tessera
