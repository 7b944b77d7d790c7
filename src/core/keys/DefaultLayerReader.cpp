#include "core/keys/DefaultLayerReader.h"

#include <algorithm>
#include <cstdint>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/platform/AppState.h"

namespace tessera {

int readDefaultLayer(DeviceLink& link) {
    // A failed read may leave the buffer partly filled: it only replaces the layer whole.
    std::uint8_t bytes[kLayerBytes] = {};
    const int result = cmdReadDefaultKeymap(link, bytes);
    if (result != kDeviceOk) return result;
    LayerBytes layer;
    std::copy(std::begin(bytes), std::end(bytes), layer.begin());
    link.state().setDefaultLayer(layer);
    return result;
}

}  // namespace tessera
