/*
 * Checks planAssignmentWrite, which turns an ApplySnapshot into a macro stream and the per-profile
 * key layers to send, given the device's capacity, the active profile, the all-layers flag and a
 * default layer. Macro names stay in the stream only when it still fits the capacity with them.
 * Without names, a fitting stream is sent with the names flag cleared. A stream that does not fit
 * even without names, or a capacity of 0, gives MacrosTooLong with no stream and no layers.
 */
#include "core/profiles/AssignmentWrite.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/macros/MacroStream.h"
#include "support/ProfileRecorders.h"

namespace tessera {
namespace {

// Two macros: 28 + 4 x 53 = 240 bytes without names, 60 more with their 30 characters.
std::unique_ptr<ApplySnapshot> snapshotOf240And300() {
    // The 240 bytes come from the 16-byte bare header, 6 bytes per macro and 4 per action: 16 + 2
    // × 6 + 4 × (26 + 27) = 240.
    auto snapshot = std::make_unique<ApplySnapshot>();
    snapshot->macros = {test::macroWith(1, 15, 26), test::macroWith(2, 15, 27)};
    return snapshot;
}

TEST(AssignmentWritePlan, StreamCarriesNamesOnlyWhenTheyFit) {
    struct Case {
        const char* what;
        std::uint32_t capacity;
        AssignmentWriteOutcome outcome;
        bool namesDropped;
        std::size_t streamBytes;
    };
    // The capacities sit on either side of the two stream sizes: 300 with names and 240 without.
    // An unknown capacity of 0 counts as no room at all.
    const Case cases[] = {
        {"room for the names", 384, AssignmentWriteOutcome::Ready, false, 300},
        {"exactly the names", 300, AssignmentWriteOutcome::Ready, false, 300},
        {"256-byte area", 256, AssignmentWriteOutcome::Ready, true, 240},
        {"exactly without names", 240, AssignmentWriteOutcome::Ready, true, 240},
        {"not even without names", 239, AssignmentWriteOutcome::MacrosTooLong, false, 0},
        {"capacity unknown", 0, AssignmentWriteOutcome::MacrosTooLong, false, 0},
    };
    const auto snapshot = snapshotOf240And300();
    // These sizes are pinned first so that the boundaries in the cases keep their meaning.
    ASSERT_EQ(streamSizes(snapshot->macros).withoutNames, 240u);
    ASSERT_EQ(streamSizes(snapshot->macros).withNames, 300u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Profile 0 is active and only its layer is requested.
        const AssignmentWritePlan plan =
            planAssignmentWrite(*snapshot, c.capacity, 0, false, BuiltInDefaultLayer);
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_EQ(plan.namesDropped, c.namesDropped);
        EXPECT_EQ(plan.stream.size(), c.streamBytes);
        if (c.outcome == AssignmentWriteOutcome::Ready) {
            // Byte 6 of the stream tells whether names follow.
            EXPECT_EQ(plan.stream[6], c.namesDropped ? 0 : 1);  // the names flag
        } else {
            // A refused plan carries no layers either, so nothing is sent.
            EXPECT_TRUE(plan.layers.empty());
        }
    }
}

TEST(AssignmentWritePlan, MacrosOfTwoHundredSeventyBytesNeverFitTwoHundredFiftySix) {
    ApplySnapshot snapshot;
    // 16 + 6 + 4 × 62 = 270, which is over 256 even with no name at all.
    snapshot.macros = {test::macroWith(1, 0, 62)};  // 22 + 4 x 62 = 270
    const AssignmentWritePlan plan =
        planAssignmentWrite(snapshot, 256, 1, true, BuiltInDefaultLayer);
    EXPECT_EQ(plan.outcome, AssignmentWriteOutcome::MacrosTooLong);
    EXPECT_TRUE(plan.stream.empty());
}

TEST(AssignmentWritePlan, NoMacrosSendTheBareHeaderAndTheChosenLayers) {
    // Entries are indexed as profile × 512 + slot, so this is slot 1 of profile 1.
    auto snapshot = std::make_unique<ApplySnapshot>();
    // Esc (slot 1) disabled in profile 1 only.
    snapshot->entries[512 + 1].kind = KIND_DISABLED;
    struct Case {
        int active;
        bool allLayers;
        std::vector<int> profiles;
    };
    // Only the active profile's layer is built unless allLayers is set, which gives profiles 0, 1
    // and 2 in that order.
    for (const Case& c : {Case{1, false, {1}}, Case{2, false, {2}}, Case{2, true, {0, 1, 2}}}) {
        const AssignmentWritePlan plan =
            planAssignmentWrite(*snapshot, 16, c.active, c.allLayers, BuiltInDefaultLayer);
        ASSERT_EQ(plan.outcome, AssignmentWriteOutcome::Ready);
        // With no macros, the stream is just the 16-byte header, and a capacity of exactly 16 is
        // enough.
        EXPECT_EQ(plan.stream.size(), 16u);
        std::vector<int> profiles;
        // Layer positions differ from slot numbers: slot 1 sits at position 8. A disabled key
        // leaves an empty LayerEntry, and every other key keeps the default layer's entry.
        for (const auto& [profile, layer] : plan.layers) {
            profiles.push_back(profile);
            // Position 8 holds Esc in the default layer.
            EXPECT_EQ(layerEntryAt(layer, 8),
                      profile == 1 ? LayerEntry{} : layerEntryAt(BuiltInDefaultLayer, 8));
        }
        EXPECT_EQ(profiles, c.profiles);
    }
}

TEST(AssignmentWritePlan, MacroKeysPlayTheirMacroByStreamPosition) {
    auto snapshot = std::make_unique<ApplySnapshot>();
    // Macro number 3 is the second macro in the stream, so the key's layer entry must point at it
    // by stream position rather than by its number 3.
    snapshot->macros = {test::macroWith(7, 1, 2), test::macroWith(3, 1, 2)};
    snapshot->entries[1] = {KIND_MACRO, 1, 3, 0, 0};  // Esc plays macro number 3
    const AssignmentWritePlan plan =
        planAssignmentWrite(*snapshot, 4096, 0, false, BuiltInDefaultLayer);
    // Profile 0 alone is requested, so exactly one layer results.
    ASSERT_EQ(plan.layers.size(), 1u);
    EXPECT_EQ(layerEntryAt(plan.layers[0].second, 8), (LayerEntry{0x05, 0x01, 0x01}));
}

}  // namespace
}  // namespace tessera
