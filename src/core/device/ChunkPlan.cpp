#include "core/device/ChunkPlan.h"

#include "core/device/Commands.h"
#include "core/platform/AppState.h"

namespace tessera {

std::vector<Chunk> layerChunks(int layer) {
    std::vector<Chunk> chunks;
    const auto base = static_cast<std::uint32_t>(layer) * kLayerBytes;
    for (std::uint32_t start = 0; start < kLayerBytes; start += kReportPayloadBytes) {
        const std::uint32_t length =
            start + kReportPayloadBytes < kLayerBytes ? kReportPayloadBytes : kLayerBytes - start;
        chunks.push_back(
            {start, static_cast<std::uint8_t>(length), static_cast<std::uint16_t>(base + start)});
    }
    return chunks;
}

std::vector<Chunk> macroChunks(std::uint32_t count) {
    std::vector<Chunk> chunks;
    for (std::uint32_t start = 0; start < count; start += kReportPayloadBytes) {
        const std::uint32_t length =
            start + kReportPayloadBytes < count ? kReportPayloadBytes : count - start;
        chunks.push_back(
            {start, static_cast<std::uint8_t>(length), static_cast<std::uint16_t>(start)});
    }
    return chunks;
}

}  // namespace tessera
