#pragma once
// How a transfer larger than one report is split: chunks of at most 56 bytes.

#include <cstdint>
#include <vector>

namespace tessera {

struct Chunk {
    std::uint32_t start = 0;   // position in the caller's buffer
    std::uint8_t length = 0;   // payload bytes of this report
    std::uint16_t offset = 0;  // the report's offset field
};

// A key-assignment layer (378 bytes) at layer x 378 + 0, 56, ..., 336 (6 x 56 + 42).
std::vector<Chunk> layerChunks(int layer);
// A macro transfer of count bytes from offset 0; empty for 0.
std::vector<Chunk> macroChunks(std::uint32_t count);

}  // namespace tessera
