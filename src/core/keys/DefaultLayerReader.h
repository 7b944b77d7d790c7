#pragma once
// Reading the keyboard's default layer (the device link also does it at each connection).

namespace tessera {

class DeviceLink;

// CMD_READ_DEFAULT_KEYMAP; on success the 378 bytes replace the process's default layer
// (DeviceLink::state()). On failure the previous default layer stays, whole, and the
// command's result is returned; the caller tells the user ("MAIN_DEFAULT_MATRIX_PROMPT").
int readDefaultLayer(DeviceLink& link);

}  // namespace tessera
