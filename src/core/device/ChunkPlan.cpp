/*
 * Splits a byte count into report-sized chunks, giving each its position in the caller's buffer,
 * its payload length and its device offset.
 */
#include "core/device/ChunkPlan.h"

#include "core/device/Commands.h"
#include "core/device/KeyboardState.h"

namespace tessera {

namespace {

// count bytes of the caller's buffer, sent from the report offset base onwards.
std::vector<Chunk> chunksOf(std::uint32_t count, std::uint32_t base) {
    std::vector<Chunk> chunks;
    // For 378 bytes, chunks start at 0, 56, ..., 336; each is 56 bytes except the last, which is
    // 378 - 336 = 42.
    for (std::uint32_t start = 0; start < count; start += kReportPayloadBytes) {
        const std::uint32_t length =
            start + kReportPayloadBytes < count ? kReportPayloadBytes : count - start;
        chunks.push_back(
            {start, static_cast<std::uint8_t>(length), static_cast<std::uint16_t>(base + start)});
    }
    return chunks;
}

}  // namespace

std::vector<Chunk> layerChunks(int layer) {
    constexpr auto layerBytes = static_cast<std::uint32_t>(kLayerBytes);
    // Layer 2 begins at offset 2 × 378 = 756.
    return chunksOf(layerBytes, static_cast<std::uint32_t>(layer) * layerBytes);
}

std::vector<Chunk> macroChunks(std::uint32_t count) {
    return chunksOf(count, 0);
}

}  // namespace tessera
