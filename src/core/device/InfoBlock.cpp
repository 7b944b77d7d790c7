/*
 * Reads fields out of the raw information block; effects skips zero bytes, so a block with no
 * effects gives an empty list.
 */
#include "core/device/InfoBlock.h"

#include "core/platform/LittleEndian.h"

namespace tessera {

std::uint16_t InfoBlock::firmwareVersion() const {
    return le::u16(&bytes[8]);
}

std::vector<int> InfoBlock::effects() const {
    std::vector<int> list;
    for (std::size_t i = 12; i < kInfoBlockBytes; ++i) {
        if (bytes[i] != 0) list.push_back(bytes[i]);
    }
    return list;
}

}  // namespace tessera
