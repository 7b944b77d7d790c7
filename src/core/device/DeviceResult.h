#pragma once
// Results of every device operation: 1 success, everything else a failure.

namespace tessera {

enum DeviceResult : int {
    kDeviceOk = 1,
    kDeviceNone = 0,         // no keyboard attached, or the wait for the reply failed
    kDeviceRefused = -1,     // the library refused the report
    kDeviceTimeout = -2,     // three attempts without a matching reply within 1000 ms each
    kDeviceStatusFF = -102,  // the keyboard answered with status 0xFF
    kDeviceStatusFE = -103,  // the keyboard answered with status 0xFE
    kDeviceBadLayer = -201,  // layer index above 2; nothing sent
};

}  // namespace tessera
