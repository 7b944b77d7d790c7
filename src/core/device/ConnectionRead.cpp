/*
 * Reads the default layer and then the information block from a keyboard that has just connected,
 * and stores each one in the shared KeyboardState only when its command returns kDeviceOk. A
 * failed read leaves the earlier values there, and its result is still handed back to the caller.
 */
#include "core/device/ConnectionRead.h"

#include <algorithm>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"

namespace tessera {

int readDefaultLayerAtConnection(DeviceLink& link) {
    std::uint8_t layer[kLayerBytes] = {};
    const int result = cmdReadDefaultKeymap(link, layer);
    if (result == kDeviceOk) {
        // The command fills a plain array, so the bytes are copied into a LayerBytes value before
        // they are handed to setDefaultLayer.
        LayerBytes copy{};
        std::copy(std::begin(layer), std::end(layer), copy.begin());
        link.keyboard().setDefaultLayer(copy);
    }
    return result;
}

int readInfoBlockAtConnection(DeviceLink& link, InfoBlock& info) {
    const int result = cmdReadInfo(link, info.bytes);
    if (result == kDeviceOk) {
        link.keyboard().macroCapacity = info.macroCapacity();
        link.keyboard().setConnectionInfo(info.bytes);
    }
    return result;
}

ConnectionRead readAtConnection(DeviceLink& link) {
    ConnectionRead read;
    read.defaultLayerResult = readDefaultLayerAtConnection(link);
    read.infoResult = readInfoBlockAtConnection(link, read.info);
    return read;
}

}  // namespace tessera
