/*
 * Keeps the table of tessera-cli commands, which file-scope CliRegistration objects fill before
 * main. registeredCommands lists them for the parser in name order, and two helpers turn profile
 * numbers and device results into words for messages.
 */
#include "cli/CliCommand.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/device/DeviceResult.h"

namespace tessera::cli {

namespace {

// Filled by the CliRegistration constants during static initialisation, so it is created on
// first use rather than relying on the order of files.
std::map<std::string, CliCommand, std::less<>>& registry() {
    // A function-local static is built on its first call, so registrations running during static
    // initialisation never find it unconstructed.
    static std::map<std::string, CliCommand, std::less<>> commands;
    return commands;
}

}  // namespace

// insert_or_assign: a second registration with the same name replaces the earlier one.
CliRegistration::CliRegistration(CliCommand command) {
    const std::string name(command.name);
    registry().insert_or_assign(name, std::move(command));
}

// Iterating the map yields the commands sorted by name. std::map never moves its entries, so the
// pointers stay valid while the registry lives.
std::vector<const CliCommand*> registeredCommands() {
    std::vector<const CliCommand*> list;
    for (const auto& entry : registry()) list.push_back(&entry.second);
    return list;
}

std::string windowProfileNote(int profile) {
    // For example, 0 gives "(window: Profile 1)", and -1 or 3 give "(unknown to the window)".
    if (profile < 0 || profile > 2) return "(unknown to the window)";
    return "(window: Profile " + std::to_string(profile + 1) + ")";
}

std::string describeDeviceResult(int result) {
    std::string words;
    switch (result) {
        case kDeviceOk:
            words = "success";
            break;
        case kDeviceNone:
            words = "no keyboard attached";
            break;
        case kDeviceRefused:
            words = "the device library refused the request";
            break;
        case kDeviceTimeout:
            words = "no reply from the keyboard";
            break;
        case kDeviceStatusFF:
            words = "the keyboard rejected the request as invalid";
            break;
        case kDeviceStatusFE:
            words = "the keyboard refused the request";
            break;
        case kDeviceBadLayer:
            words = "no such key-assignment layer";
            break;
        default:
            words = "unexpected result";
            break;
    }
    // The number is always appended, so an unlisted code such as 7 reads "unexpected result (7)".
    return words + " (" + std::to_string(result) + ")";
}

}  // namespace tessera::cli
