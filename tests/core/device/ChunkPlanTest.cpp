/*
 * Checks how transfers are cut into chunks of at most 56 bytes: a chunk's offset is its absolute
 * address, and its start is its position within the data being sent.
 */
#include <gtest/gtest.h>

#include "core/device/ChunkPlan.h"

namespace tessera {
namespace {

// Each layer is 378 bytes, six chunks of 56 plus one of 42. For layer 2, chunk 6 starts at 336
// with offset 756 + 336 = 1092.
TEST(ChunkPlan, LayersMoveInSixChunksOf56AndOneOf42) {
    for (int layer = 0; layer <= 2; ++layer) {
        const std::vector<Chunk> chunks = layerChunks(layer);
        ASSERT_EQ(chunks.size(), 7u);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].start, i * 56);
            EXPECT_EQ(chunks[i].offset, layer * 378 + static_cast<int>(i) * 56);
            EXPECT_EQ(chunks[i].length, i < 6 ? 56 : 42);
        }
    }
}

TEST(ChunkPlan, MacroTransfersSplitAtFiftySixBytes) {
    struct Case {
        std::uint32_t count;
        std::vector<int> lengths;
    };
    // A count of 0 gives no chunks. Each multiple of 56 adds one full chunk, and any remainder
    // becomes a last, shorter chunk, so 113 gives 56, 56, 1.
    const Case cases[] = {
        {0, {}},       {1, {1}},        {16, {16}},         {56, {56}},
        {57, {56, 1}}, {112, {56, 56}}, {113, {56, 56, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<Chunk> chunks = macroChunks(c.count);
        ASSERT_EQ(chunks.size(), c.lengths.size()) << c.count;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].length, c.lengths[i]) << c.count;
            EXPECT_EQ(chunks[i].offset, i * 56) << c.count;
            EXPECT_EQ(chunks[i].start, i * 56) << c.count;
        }
    }
}

}  // namespace
}  // namespace tessera
