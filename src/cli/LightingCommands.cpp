// Lighting, report rate and user lighting modes of the selected on-board profile. Each
// setting goes to the keyboard as the lighting panel's control sends it: one transaction.

#include <cctype>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/TextNumbers.h"

namespace tessera::cli {

namespace {

// A whole decimal number within [low, high]; empty for anything else.
std::optional<int> parseNumberIn(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// "RRGGBB" in hexadecimal.
std::optional<Colour> parseColourArgument(const std::string& text) {
    if (text.size() != 6) return std::nullopt;
    const std::optional<std::uint32_t> value = parseHexDigits(text, 6);
    if (!value) return std::nullopt;
    return makeColour(static_cast<std::uint8_t>(*value >> 16),
                      static_cast<std::uint8_t>(*value >> 8), static_cast<std::uint8_t>(*value));
}

std::string colourHex(Colour colour) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : {redOf(colour), greenOf(colour), blueOf(colour)}) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string directionWord(int direction) {
    if (direction == kDirectionFirst) return "left";
    if (direction == kDirectionSecond) return "right";
    return std::to_string(direction);
}

const char* onOff(bool on) {
    return on ? "on" : "off";
}

void printState(std::ostream& out, int profile, const LightingState& s) {
    out << "profile: " << profile << '\n'
        << "effect: " << s.effect << '\n'
        << "brightness: " << s.brightness << '\n'
        << "speed: " << s.speed << '\n'
        << "direction: " << directionWord(s.direction) << '\n'
        << "multicolor: " << onOff(s.multiColour) << '\n'
        << "color: " << colourHex(s.mainColour) << '\n'
        << "choice: " << s.colourChoice << '\n'
        << "report-rate: " << s.reportRate << '\n'
        << "reactive-multicolor: " << onOff(s.reactiveMultiColour) << '\n'
        << "trigger: "
        << (s.gridTrigger        ? "grid"
            : s.singleKeyTrigger ? "single"
                                 : "none")
        << '\n'
        << "stone-color: " << colourHex(s.stoneColour) << '\n'
        << "stone-multicolor: " << onOff(s.stoneMultiColour) << '\n'
        << "ribbon-color: " << colourHex(s.ribbonColour) << '\n'
        << "ribbon-multicolor: " << onOff(s.ribbonMultiColour) << '\n';
}

// The setting named by the arguments as the transaction its panel control sends, with the
// line printed after it was written; an error message for bad arguments.
struct Setting {
    LightingTransaction transaction;
    std::string line;
    std::string usageError;
    std::string failure;
};

Setting settingFromArguments(const std::vector<std::string>& args, LightingBlock& block) {
    const std::string& name = args[0];
    const bool needsValue = name != "default";
    if (needsValue && args.size() != 2) return {{}, {}, name + " needs one value", {}};
    if (!needsValue && args.size() != 1) return {{}, {}, "default takes no value", {}};
    const std::string value = needsValue ? args[1] : std::string();
    LightingPanelModel panel(block.state());
    const auto number = [&](int low, int high) { return parseNumberIn(value, low, high); };
    const auto badValue = [&](const std::string& expected) {
        return Setting{{}, {}, name + " must be " + expected + ", not \"" + value + "\"", {}};
    };

    if (name == "effect") {
        const auto effect = number(1, 255);
        if (!effect) return badValue("an effect number 1..255");
        if (block.effectTable().effectListIndex(*effect) < 0) {
            return {{}, {}, {}, "the keyboard does not offer effect " + value};
        }
        return {panel.selectEffect(*effect), "effect: " + value, {}, {}};
    }
    if (name == "brightness") {
        const auto brightness = number(0, 4);
        if (!brightness) return badValue("0..4");
        return {panel.onBrightnessSlider(*brightness), "brightness: " + value, {}, {}};
    }
    if (name == "speed") {
        const auto speed = number(0, 4);
        if (!speed) return badValue("0..4");
        return {panel.onSpeedSlider(4 - *speed), "speed: " + value, {}, {}};
    }
    if (name == "direction") {
        if (value != "left" && value != "right") return badValue("left or right");
        return {panel.onDirection(value == "left"), "direction: " + value, {}, {}};
    }
    if (name == "color") {
        const auto colour = parseColourArgument(value);
        if (!colour) return badValue("RRGGBB in hexadecimal");
        return {panel.onMainColourChosen(*colour), "color: " + colourHex(*colour), {}, {}};
    }
    if (name == "multicolor") {
        if (value != "on" && value != "off") return badValue("on or off");
        return {panel.setMultiColour(value == "on"), "multicolor: " + value, {}, {}};
    }
    if (name == "choice") {
        const auto choice = number(0, 3);
        if (!choice) return badValue("0..3 (red, yellow, green, blue)");
        return {panel.onColourChoice(*choice), "choice: " + value, {}, {}};
    }
    if (name == "default") return {LightingPanelModel::defaultRecord(), "default: written", {}, {}};
    return {{}, {}, "unknown lighting setting \"" + name + "\"", {}};
}

// Opens the keyboard and reads the selected profile's lighting as the panel shows it.
DeviceLink* openWithLighting(CliContext& context, LightingBlock& block) {
    DeviceLink* link = context.openKeyboard();
    if (!link) return nullptr;
    if (block.read(*link) != 0) {
        context.failure("the keyboard's information block could not be read");
        return nullptr;
    }
    return link;
}

int runLighting(CliContext& context) {
    if (!context.args.empty()) {
        // Check the words before touching the keyboard, so bad usage never opens it.
        LightingBlock unused;
        const Setting check = settingFromArguments(context.args, unused);
        if (!check.usageError.empty()) return context.usageError(check.usageError);
    }
    LightingBlock block;
    DeviceLink* link = openWithLighting(context, block);
    if (!link) return kExitFailed;
    const int profile = link->keyboard().selectedProfile.load();
    if (context.args.empty()) {
        printState(context.out, profile, block.state());
        return kExitOk;
    }
    const Setting setting = settingFromArguments(context.args, block);
    if (!setting.failure.empty()) return context.failure(setting.failure);
    const int result = setting.transaction.send(*link);
    if (result != kDeviceOk) return context.deviceFailure("writing the lighting", result);
    context.out << setting.line << '\n';
    return kExitOk;
}

int runReportRate(CliContext& context) {
    if (context.args.size() != 1) return context.usageError("report-rate needs one value");
    const auto rate = parseNumberIn(context.args[0], 0, 3);
    if (!rate) return context.usageError("the report rate must be 0..3");
    LightingBlock block;
    DeviceLink* link = openWithLighting(context, block);
    if (!link) return kExitFailed;
    const int result = LightingPanelModel(block.state()).onReportRate(*rate).send(*link);
    if (result != kDeviceOk) return context.deviceFailure("writing the report rate", result);
    context.out << "report-rate: " << *rate << '\n';
    return kExitOk;
}

int runUserMode(CliContext& context) {
    if (context.args.size() != 1) return context.usageError("user-mode needs one value");
    const auto mode = parseNumberIn(context.args[0], 0, kUserModeCount - 1);
    if (!mode) return context.usageError("the user mode must be 0..9");
    DeviceLink* link = context.openKeyboard();
    if (!link) return kExitFailed;
    if (!supportsUserModes(context.info().bytes)) {
        return context.failure("the keyboard offers no user-defined lighting (effect 20)");
    }
    seedUserModeFiles(context.paths);
    const int profile = link->keyboard().selectedProfile.load();
    KeyColourModel colours(context.paths);
    const int result = colours.selectUserMode(profile, *mode).send(*link);
    if (result != kDeviceOk) return context.deviceFailure("sending the colour page", result);
    colours.loadUserModeNames(profile);
    context.out << "user-mode: " << *mode << " " << colours.modeNames()[*mode] << '\n';
    return kExitOk;
}

const CliRegistration lighting{
    {"lighting",
     "[effect N | brightness N | speed N | direction left|right | color RRGGBB | "
     "multicolor on|off | choice N | default]",
     "print, or change, the lighting of the profile", runLighting}};
const CliRegistration reportRate{
    {"report-rate", "N", "set the report rate of the profile (0..3)", runReportRate}};
const CliRegistration userMode{
    {"user-mode", "M", "load user lighting mode M (0..9) of the profile and send its colours",
     runUserMode}};

}  // namespace

}  // namespace tessera::cli
