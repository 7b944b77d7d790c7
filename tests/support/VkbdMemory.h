#pragma once
// Reading vkbd's memory as `vkbd ctl dump` prints it.

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/keys/KeyAssignmentLayer.h"

namespace tessera::test {

// The bytes of one titled block of `vkbd ctl dump`: the hex pairs of the lines after the
// title, up to the next title.
inline std::vector<std::uint8_t> dumpBlock(const std::string& dump, const std::string& title) {
    std::vector<std::uint8_t> bytes;
    std::istringstream lines(dump);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!line.starts_with("  ")) {
            inside = line.starts_with(title);
            continue;
        }
        if (!inside) continue;
        std::istringstream fields(line.substr(line.find(':') + 1));
        std::string pair;
        while (fields >> pair)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

// The layer position that holds `code` in the keyboard's default layer; -1 when none.
inline int positionOf(const std::vector<std::uint8_t>& defaults, KeyCode code) {
    LayerBytes layer{};
    std::copy_n(defaults.begin(), std::min(defaults.size(), layer.size()), layer.begin());
    for (int position = 0; position < kLayerPositions; ++position)
        if (layerEntryAt(layer, position) == layerEntryOfKey(code)) return position;
    return -1;
}

}  // namespace tessera::test
