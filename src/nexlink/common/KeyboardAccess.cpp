/*
 * Finds the hidraw nodes of a keyboard with given USB ids that this process cannot open, and turns
 * that list into advice text. It matches the HID_ID line in each sysfs hidraw entry's uevent. The
 * sysfs folder, the device folder and the access check are parameters, so each can be replaced.
 */
#include "nexlink/common/KeyboardAccess.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tessera {

namespace {

// The HID_ID line of a hidraw node's uevent for a USB keyboard with these ids.
std::string hidIdLine(const UsbIds& ids) {
    char line[64];
    // Bus 0003 with each id zero-padded to eight uppercase hex digits, e.g. 0x7E56 and 0x0740 give
    // "HID_ID=0003:00007E56:00000740".
    std::snprintf(line, sizeof line, "HID_ID=0003:%08X:%08X", ids.vendorId, ids.productId);
    return line;
}

bool namesKeyboard(const std::filesystem::path& uevent, const std::string& wanted) {
    std::ifstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        // Uppercasing the line lets lowercase hex in the uevent still match the uppercase wanted
        // line. A missing or unreadable uevent reads no lines and gives false.
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (line == wanted) return true;
    }
    return false;
}

}  // namespace

bool mayOpenForReadWrite(const std::string& devicePath) {
    // Only a permission denial counts as not openable. A missing node or any other access failure
    // returns true, so it is not reported.
    return ::access(devicePath.c_str(), R_OK | W_OK) == 0 || errno != EACCES;
}

std::vector<std::string> keyboardNodesWithoutAccess(const UsbIds& ids,
                                                    const std::string& sysfsHidraw,
                                                    const std::string& deviceFolder,
                                                    const NodeAccessCheck& mayOpen) {
    std::vector<std::string> names;
    std::error_code error;
    const std::string wanted = hidIdLine(ids);
    // With the error_code overload, a missing or unreadable sysfs folder ends the loop with no
    // names instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(sysfsHidraw, error)) {
        if (namesKeyboard(entry.path() / "device" / "uevent", wanted)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Names sort as strings, so "hidraw10" comes before "hidraw2".
    std::sort(names.begin(), names.end());
    std::vector<std::string> nodes;
    for (const std::string& name : names) {
        const std::string node = deviceFolder + "/" + name;
        // Nodes that do not exist under deviceFolder are skipped even when sysfs lists them.
        if (std::filesystem::exists(node, error) && !mayOpen(node)) nodes.push_back(node);
    }
    return nodes;
}

std::string keyboardAccessAdvice(const std::vector<std::string>& nodes) {
    std::string list;
    for (const std::string& node : nodes) list += (list.empty() ? "" : ", ") + node;
    return "The keyboard is connected, but this user may not open it (" + list +
           "). Install the udev rule shipped with Tessera (70-tessera-tz740lux.rules) in "
           "/etc/udev/rules.d/, run \"sudo udevadm control --reload-rules && sudo udevadm "
           "trigger\", then unplug the keyboard and plug it in again.";
}

}  // namespace tessera
