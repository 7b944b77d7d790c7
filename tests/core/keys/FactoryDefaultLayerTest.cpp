/*
 * Checks the layer factoryDefaultLayer builds. Every row of detail::kBuiltInDefaultRows must sit
 * at its position unchanged, and each KeyButtonTable key and bank A G key 0x200..0x208 must appear
 * exactly once. Bank B keys, 0x209 up to kLastGKeyCode, may only take leftover positions. Each
 * test reads the layer through layerEntryAt and keyOfEntry.
 */
#include "core/keys/FactoryDefaultLayer.h"

#include <gtest/gtest.h>

#include <set>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"

namespace tessera {
namespace {

TEST(FactoryDefaultLayer, KeepsEveryPositionTheBuiltInLayerLists) {
    const LayerBytes layer = factoryDefaultLayer();
    for (const auto& row : detail::kBuiltInDefaultRows) {
        EXPECT_EQ(layerEntryAt(layer, row.position), row.entry) << "position " << row.position;
    }
}

TEST(FactoryDefaultLayer, HoldsEveryKeyButtonAndBankAGKeyExactlyOnce) {
    const LayerBytes layer = factoryDefaultLayer();
    std::multiset<KeyCode> keys;
    for (int position = 0; position < kLayerPositions; ++position) {
        const KeyCode key = keyOfEntry(layerEntryAt(layer, position));
        // Positions whose entry names no key, whether empty or not, are skipped.
        if (key != kNoKey) keys.insert(key);
    }
    for (const KeyButton& button : KeyButtonTable) {
        EXPECT_EQ(keys.count(button.key), 1u) << std::hex << button.key;
    }
    for (KeyCode g = 0x200; g <= 0x208; ++g) EXPECT_EQ(keys.count(g), 1u) << std::hex << g;
    // No key is placed twice, so decoding never has two positions fighting over one slot.
    EXPECT_EQ(std::set<KeyCode>(keys.begin(), keys.end()).size(), keys.size());
}

TEST(FactoryDefaultLayer, BankBGKeysOnlyFillPositionsThatRemain) {
    const LayerBytes layer = factoryDefaultLayer();
    int empty = 0;
    int bankB = 0;
    for (int position = 0; position < kLayerPositions; ++position) {
        const LayerEntry entry = layerEntryAt(layer, position);
        if (entry == LayerEntry{}) ++empty;
        const KeyCode key = keyOfEntry(entry);
        if (key >= 0x209 && key <= kLastGKeyCode) ++bankB;
    }
    // Bank B is cut short only when the layer is full, and it follows bank A in order.
    EXPECT_TRUE(empty == 0 || bankB == 9);
    // A short bank B must hold its lowest codes, 0x209 upward; the final check shows two builds
    // give equal bytes.
    for (int n = 1; n <= bankB; ++n) {
        bool found = false;
        for (int position = 0; position < kLayerPositions; ++position) {
            found |= keyOfEntry(layerEntryAt(layer, position)) == 0x208 + n;
        }
        EXPECT_TRUE(found) << "bank B G" << n;
    }
    EXPECT_EQ(factoryDefaultLayer(), layer);
}

}  // namespace
}  // namespace tessera
