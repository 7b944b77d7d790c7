/*
 * Checks which hidraw nodes get reported as the keyboard's nodes that the user cannot open, using
 * a fake sysfs class folder with uevent files, a fake /dev folder and an injected access test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "nexlink/common/KeyboardAccess.h"
#include "support/TempDir.h"

namespace tessera {
namespace {

// A sysfs hidraw class folder and a /dev folder with the given nodes.
void addNode(const test::TempDir& dir, const std::string& name, const std::string& hidId,
             bool deviceNodeExists = true) {
    // Writes HID_ID as bus:vendor:product in hex into the node's uevent file. The /dev entry can
    // be left out to mimic a vanished node.
    const std::string device = dir.folder("sys/" + name + "/device");
    std::ofstream(device + "/uevent")
        << "DRIVER=hid-generic\nHID_ID=" << hidId << "\nHID_NAME=Keyboard\n";
    if (deviceNodeExists) std::ofstream(dir.folder("dev") + "/" + name) << "";
}

TEST(KeyboardAccess, NamesOnlyTheKeyboardsNodesThisUserMayNotOpen) {
    test::TempDir dir;
    // Only hidraw1 may be reported. hidraw2 matches with lowercase hex but is allowed, hidraw3 is
    // refused but has no /dev entry, hidraw4 is on bus 0005 rather than 0003, and hidraw0 has
    // other ids.
    addNode(dir, "hidraw0", "0003:0000046D:0000C52B");         // another device
    addNode(dir, "hidraw1", "0003:00007E56:00000740");         // ours, refused
    addNode(dir, "hidraw2", "0003:00007e56:00000740");         // ours, allowed
    addNode(dir, "hidraw3", "0003:00007E56:00000740", false);  // ours, gone from /dev
    addNode(dir, "hidraw4", "0005:00007E56:00000740");         // Bluetooth: not our USB keyboard
    const std::set<std::string> refused = {dir.file("dev/hidraw0"), dir.file("dev/hidraw1"),
                                           dir.file("dev/hidraw3"), dir.file("dev/hidraw4")};
    const auto mayOpen = [&](const std::string& node) { return refused.count(node) == 0; };

    const UsbIds keyboard;
    EXPECT_EQ(keyboardNodesWithoutAccess(keyboard, dir.file("sys"), dir.file("dev"), mayOpen),
              std::vector<std::string>{dir.file("dev/hidraw1")});
    // Other ids, or a sysfs folder that does not exist, give an empty list rather than an error.
    EXPECT_TRUE(
        keyboardNodesWithoutAccess({0x1234, 0x0740}, dir.file("sys"), dir.file("dev"), mayOpen)
            .empty());
    EXPECT_TRUE(keyboardNodesWithoutAccess(keyboard, dir.file("no-sysfs"), dir.file("dev"), mayOpen)
                    .empty());

    // The advice must name each refused node and the udev rules file.
    const std::string advice = keyboardAccessAdvice({dir.file("dev/hidraw1")});
    EXPECT_NE(advice.find(dir.file("dev/hidraw1")), std::string::npos);
    EXPECT_NE(advice.find("70-tessera-tz740lux.rules"), std::string::npos);
}

}  // namespace
}  // namespace tessera
