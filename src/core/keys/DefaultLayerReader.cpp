#include "core/keys/DefaultLayerReader.h"

#include "core/device/ConnectionRead.h"

namespace tessera {

// The device link reads the default layer itself at each connection; this is the same read
// for callers that work with key assignments.
int readDefaultLayer(DeviceLink& link) {
    return readDefaultLayerAtConnection(link);
}

}  // namespace tessera
