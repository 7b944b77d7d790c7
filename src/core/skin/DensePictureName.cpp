#include "core/skin/DensePictureName.h"

namespace tessera {

std::string densePictureName(std::string_view name, int scale) {
    // Only a dot in the last path component starts the extension.
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    const std::size_t stemEnd = hasExtension ? dot : name.size();
    std::string dense(name.substr(0, stemEnd));
    dense += '@' + std::to_string(scale) + 'x';
    dense += name.substr(stemEnd);
    return dense;
}

}  // namespace tessera
