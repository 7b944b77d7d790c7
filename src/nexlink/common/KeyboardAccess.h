#pragma once
// Why a keyboard that is plugged in is not counted: the device library cannot open a hidraw
// node of this user without the udev rule. Looked up in sysfs, so that the program can say
// what is wrong instead of "no keyboard".

#include <functional>
#include <string>
#include <vector>

#include "nexlink/common/DeviceSelectors.h"

namespace tessera {

// Whether this process may open a device node for reading and writing.
using NodeAccessCheck = std::function<bool(const std::string& devicePath)>;
bool mayOpenForReadWrite(const std::string& devicePath);

// The /dev/hidrawN nodes of keyboards with these ids that this process may not open, in
// sysfs order. `sysfsHidraw` is the folder of hidraw class entries, each with a
// device/uevent file that names the USB ids in its HID_ID line ("0003:00007E56:00000740").
std::vector<std::string> keyboardNodesWithoutAccess(
    const UsbIds& ids, const std::string& sysfsHidraw = "/sys/class/hidraw",
    const std::string& deviceFolder = "/dev", const NodeAccessCheck& mayOpen = mayOpenForReadWrite);

// The text the program shows for such nodes: what is wrong and how to mend it.
std::string keyboardAccessAdvice(const std::vector<std::string>& nodes);

}  // namespace tessera
