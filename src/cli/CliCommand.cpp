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
    static std::map<std::string, CliCommand, std::less<>> commands;
    return commands;
}

}  // namespace

CliRegistration::CliRegistration(CliCommand command) {
    const std::string name(command.name);
    registry().insert_or_assign(name, std::move(command));
}

std::vector<const CliCommand*> registeredCommands() {
    std::vector<const CliCommand*> list;
    for (const auto& entry : registry()) list.push_back(&entry.second);
    return list;
}

const CliCommand* findCommand(std::string_view name) {
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : &found->second;
}

std::optional<int> parseProfileNumber(std::string_view text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '2') return std::nullopt;
    return text[0] - '0';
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
    return words + " (" + std::to_string(result) + ")";
}

}  // namespace tessera::cli
