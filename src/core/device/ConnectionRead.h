#pragma once
// What the program reads from a keyboard when it is connected: the default layer (into
// KeyboardState's DefaultLayer) and the information block (MacroCapacity = byte 11 x 128).
// A failed read keeps the old value.

#include "core/device/InfoBlock.h"

namespace tessera {

class DeviceLink;

struct ConnectionRead {
    int defaultLayerResult = 0;  // result of the default-layer read
    int infoResult = 0;          // result of the information-block read
    InfoBlock info;              // valid when infoResult is 1
};

// CMD_READ_DEFAULT_KEYMAP into KeyboardState::setDefaultLayer on success. On failure the previous
// default layer stays, whole, and the command's result is returned for the caller to report.
int readDefaultLayerAtConnection(DeviceLink& link);
// The information block into info and MacroCapacity on success.
int readInfoBlockAtConnection(DeviceLink& link, InfoBlock& info);
// Both, in this order.
ConnectionRead readAtConnection(DeviceLink& link);

}  // namespace tessera
