/*
 * Builds the virtual keyboard's default layer by copying the built-in default layer and filling
 * its unused positions in ascending order. Key-button keys the built-in rows lack come first, then
 * G keys 1 to 18.
 */
#include "core/keys/FactoryDefaultLayer.h"

#include <algorithm>
#include <vector>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"

namespace tessera {

namespace {

constexpr std::uint8_t kBankAFirstGKey = 1;
constexpr std::uint8_t kBankBLastGKey = 18;

}  // namespace

LayerBytes factoryDefaultLayer() {
    LayerBytes layer = BuiltInDefaultLayer;

    // Marks the built-in rows' positions as occupied and collects their keys so the key-button
    // pass skips them.
    std::vector<bool> taken(kLayerPositions, false);
    std::vector<KeyCode> present;
    for (const auto& row : detail::kBuiltInDefaultRows) {
        taken[row.position] = true;
        present.push_back(keyOfEntry(row.entry));
    }

    // The position cursor only moves forward, because each placement fills the lowest free
    // position after the earlier ones.
    int next = 0;
    auto place = [&](LayerEntry entry) {
        while (next < kLayerPositions && taken[next]) ++next;
        if (next >= kLayerPositions) return false;
        setLayerEntry(layer, next, entry);
        taken[next] = true;
        return true;
    };

    for (const KeyButton& button : KeyButtonTable) {
        if (std::find(present.begin(), present.end(), button.key) != present.end()) continue;
        place(layerEntryOfKey(button.key));
    }
    // Bank A's G keys fit after the key buttons; bank B's take what remains.
    for (std::uint8_t n = kBankAFirstGKey; n <= kBankBLastGKey; ++n) {
        // Stops at the first G key that finds no free position, leaving the rest unplaced.
        if (!place({kEntryGKey, kGKeySub, n})) break;
    }
    return layer;
}

}  // namespace tessera
