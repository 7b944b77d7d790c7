// Lighting, report rate, per-key colours and user lighting modes of the selected on-board
// profile. Each setting goes to the keyboard as the lighting panel's control sends it: one
// transaction.

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/CliNumber.h"
#include "cli/KeyArgument.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyCodes.h"
#include "core/lighting/ColourButtons.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/Ini.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera::cli {

namespace {

// "RRGGBB" in hexadecimal; empty for anything else.
std::optional<Colour> parseColourArgument(const std::string& text) {
    // The length is checked first, so only exactly six hex digits are taken. For example, "FF8000"
    // gives value 0xFF8000, and the casts keep the low byte of each shift: red 0xFF, green 0x80,
    // blue 0x00.
    if (text.size() != 6) return std::nullopt;
    const std::optional<std::uint32_t> value = parseHexDigits(text, 6);
    if (!value) return std::nullopt;
    return makeColour(static_cast<std::uint8_t>(*value >> 16),
                      static_cast<std::uint8_t>(*value >> 8), static_cast<std::uint8_t>(*value));
}

// A CLI11 check for an RRGGBB argument.
const CLI::Validator kColourCheck(
    [](std::string& text) {
        // CLI11 takes an empty string as acceptance and any other string as the error message
        // shown to the user.
        return parseColourArgument(text) ? std::string()
                                         : "\"" + text + "\" is not a colour RRGGBB in hexadecimal";
    },
    "RRGGBB");

// Lower-case hex, two digits per byte in the order red, green, blue. For example, red 0x12, green
// 0x34, blue 0xA5 gives "1234a5".
std::string colourHex(Colour colour) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : {redOf(colour), greenOf(colour), blueOf(colour)}) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// The two directions by the words the panel's pictures show for the effect: up and down
// for effect 12, outward and inward (spreading, gathering) for effect 18, left and right
// for the others. Any of the words is taken for any effect.
struct DirectionWords {
    const char* first;   // direction 0xFF
    const char* second;  // direction 0x00
};
constexpr int kVerticalEffect = 12;
constexpr int kRingEffect = 18;
const std::pair<int, DirectionWords> kDirectionWords[] = {{0, {"left", "right"}},
                                                          {kVerticalEffect, {"up", "down"}},
                                                          {kRingEffect, {"outward", "inward"}}};

// Effects not in the table fall back to the first entry, left and right, so every effect has words
// to print.
DirectionWords directionWordsOf(int effect) {
    for (const auto& [e, words] : kDirectionWords) {
        if (e == effect) return words;
    }
    return kDirectionWords[0].second;
}

std::string directionWord(int effect, int direction) {
    const DirectionWords words = directionWordsOf(effect);
    if (direction == kDirectionFirst) return words.first;
    if (direction == kDirectionSecond) return words.second;
    // A direction byte other than the two known values is printed as its number.
    return std::to_string(direction);
}

// True for a word of direction 0xFF, false for one of 0x00.
std::optional<bool> parseDirection(const std::string& word) {
    // Every effect's words are searched, so "up" parses even while a left-and-right effect is
    // selected. Only the 0xFF or 0x00 choice is kept, not which word set it came from.
    for (const auto& [effect, words] : kDirectionWords) {
        if (word == words.first) return true;
        if (word == words.second) return false;
    }
    return std::nullopt;
}

const CLI::Validator kDirectionCheck(
    [](std::string& text) {
        return parseDirection(text) ? std::string()
                                    : "\"" + text +
                                          "\" is not a direction (left, right; up, down for "
                                          "effect 12; outward, inward for effect 18)";
    },
    "DIRECTION");

// A numeric VALUE, already checked and made decimal by cliNumber().
int numberOf(const std::string& value) {
    // The value_or(0) matters only if the string did not pass the check first.
    return static_cast<int>(parseCliNumber(value).value_or(0));
}

const char* onOff(bool on) {
    return on ? "on" : "off";
}

const char* triggerWord(const LightingState& s) {
    // Grid wins over single when both triggers are set. The word is "none" only when neither is
    // set.
    return s.gridTrigger ? "grid" : s.singleKeyTrigger ? "single" : "none";
}

void printState(std::ostream& out, int profile, const LightingState& s) {
    out << "profile: " << profile << ' ' << windowProfileNote(profile) << '\n'
        << "effect: " << s.effect << '\n'
        << "brightness: " << s.brightness << '\n'
        << "speed: " << s.speed << '\n'
        << "direction: " << directionWord(s.effect, s.direction) << '\n'
        << "multicolor: " << onOff(s.multiColour) << '\n'
        << "color: " << colourHex(s.mainColour) << '\n'
        << "choice: " << s.colourChoice << '\n'
        << "report-rate: " << s.reportRate << '\n'
        << "reactive-multicolor: " << onOff(s.reactiveMultiColour) << '\n'
        << "trigger: " << triggerWord(s) << '\n'
        << "stone-color: " << colourHex(s.stoneColour) << '\n'
        << "stone-multicolor: " << onOff(s.stoneMultiColour) << '\n'
        << "ribbon-color: " << colourHex(s.ribbonColour) << '\n'
        << "ribbon-multicolor: " << onOff(s.ribbonMultiColour) << '\n';
}

nlohmann::ordered_json stateJson(int profile, const LightingState& s) {
    // windowProfile numbers the profiles from one, so profile 0 is 1. The keys are kept in this
    // order by ordered_json.
    return {{"profile", profile},
            {"windowProfile", profile + 1},
            {"effect", s.effect},
            {"brightness", s.brightness},
            {"speed", s.speed},
            {"direction", directionWord(s.effect, s.direction)},
            {"multicolor", s.multiColour},
            {"color", colourHex(s.mainColour)},
            {"choice", s.colourChoice},
            {"reportRate", s.reportRate},
            {"reactiveMulticolor", s.reactiveMultiColour},
            {"trigger", triggerWord(s)},
            {"stoneColor", colourHex(s.stoneColour)},
            {"stoneMulticolor", s.stoneMultiColour},
            {"ribbonColor", colourHex(s.ribbonColour)},
            {"ribbonMulticolor", s.ribbonMultiColour}};
}

// Opens the keyboard and reads the selected profile's lighting as the panel shows it.
DeviceLink* openWithLighting(CliContext& context, LightingBlock& block) {
    DeviceLink* link = context.openKeyboard();
    if (!link) return nullptr;
    // A non-zero read result means failure. The command then stops before anything is sent,
    // because every setting is worked out from this state.
    if (block.read(*link) != 0) {
        context.failure("the keyboard's lighting could not be read");
        return nullptr;
    }
    return link;
}

// Reads back what a sent transaction wrote. Colours cannot be read back: that is said on
// stderr, and only the rest counts.
int checkWrite(CliContext& context, DeviceLink& link, const LightingTransaction& sent) {
    // The note goes to stderr, so stdout keeps only the setting's own lines.
    if (sent.writesColours()) {
        context.err << "tessera-cli: note: the keyboard cannot give its key colours back, so "
                       "they were sent but not checked\n";
    }
    switch (sent.verify(link)) {
        case WriteCheck::Holds:
            return kExitOk;
        case WriteCheck::Differs:
            return context.failure(
                "the keyboard reported the write done, but reading it back shows other values: "
                "it did not take the change");
        // Falls through to the failure after the switch, which also covers any WriteCheck value
        // not listed.
        case WriteCheck::Unreadable:
            break;
    }
    return context.failure("sent, but the lighting could not be read back to check it");
}

// Sends a panel control's transaction and prints what it did. An empty transaction means
// the setting is already as asked; `nothingToSend` then says why that is a failure (the
// effect case) or is empty (nothing to do, which is success).
int sendSetting(CliContext& context, DeviceLink& link, const LightingTransaction& transaction,
                const std::string& lines, const std::string& nothingToSend = {}) {
    // An empty transaction is never sent. With no reason given it counts as success, and the lines
    // are marked as already set.
    if (transaction.empty()) {
        if (!nothingToSend.empty()) return context.failure(nothingToSend);
        context.out << lines << " (already set; nothing sent)\n";
        return kExitOk;
    }
    const int result = transaction.send(link);
    if (result != kDeviceOk) return context.deviceFailure("writing the lighting", result);
    // The keyboard has already been written, so the running program is told before the check, and
    // so also when the check fails.
    context.notifyRunningProgram();
    if (const int verified = checkWrite(context, link, transaction); verified != kExitOk) {
        return verified;
    }
    context.out << lines << '\n';
    return kExitOk;
}

// One lighting setting: its word, its value's description, and what it sends.
struct LightingSetting {
    const char* name;
    const char* help;
    CLI::Validator check;
    // Gets the keyboard's lighting as read by openWithLighting and the VALUE already passed
    // through check. It returns the exit status.
    std::function<int(CliContext&, DeviceLink&, LightingBlock&, const std::string&)> apply;
};

int applyEffect(CliContext& context, DeviceLink& link, LightingBlock& block,
                const std::string& value) {
    const int effect = numberOf(value);
    // A negative list index means the keyboard's effect table does not list this effect. That
    // refusal comes before the panel model is consulted.
    if (block.effectTable().effectListIndex(effect) < 0) {
        return context.failure("the keyboard does not offer effect " + value + "; it offers " +
                               "the effects that 'tessera-cli info' lists");
    }
    LightingPanelModel panel(block.state());
    // Selecting an effect that the panel sends nothing for would leave the keyboard as it is.
    return sendSetting(context, link, panel.selectEffect(effect), "effect: " + value,
                       "effect " + value +
                           " cannot be selected: the keyboard lists it, but selecting it writes "
                           "nothing, so the keyboard would keep effect " +
                           std::to_string(block.state().effect));
}

// Each entry becomes one subcommand of "lighting", with check applied to its VALUE and apply run
// once it is chosen.
const LightingSetting kSettings[] = {
    {"effect", "the effect number, one of those 'info' lists", cliNumber(1, 255), applyEffect},
    {"brightness", "0..4 (0 dark, 4 brightest)", cliNumber(0, 4),
     [](CliContext& c, DeviceLink& l, LightingBlock& b, const std::string& v) {
         return sendSetting(c, l, LightingPanelModel(b.state()).onBrightnessSlider(numberOf(v)),
                            "brightness: " + v);
     }},
    {"speed", "0..4 (0 slowest, 4 fastest)", cliNumber(0, 4),
     [](CliContext& c, DeviceLink& l, LightingBlock& b, const std::string& v) {
         // The command's scale runs from slowest to fastest, and the panel slider gets the mirror
         // of it: 4 goes in as 0 and 1 as 3.
         return sendSetting(c, l, LightingPanelModel(b.state()).onSpeedSlider(4 - numberOf(v)),
                            "speed: " + v);
     }},
    {"direction", "left or right; up or down (effect 12); outward or inward (effect 18)",
     kDirectionCheck,
     [](CliContext& c, DeviceLink& l, LightingBlock& b, const std::string& v) {
         // The dereference relies on kDirectionCheck having accepted the word before apply runs.
         const bool first = *parseDirection(v);
         const int effect = b.state().effect;
         // The word printed is the one for the present effect, not necessarily the one typed. For
         // example, "up" with effect 0 prints "direction: left".
         return sendSetting(
             c, l, LightingPanelModel(b.state()).onDirection(first),
             "direction: " + directionWord(effect, first ? kDirectionFirst : kDirectionSecond));
     }},
    {"color", "RRGGBB in hexadecimal; a single colour turns multi-colour off", kColourCheck,
     [](CliContext& c, DeviceLink& l, LightingBlock& b, const std::string& v) {
         // Read before the panel changes it, so the message can say multi-colour was turned off.
         const bool wasMulti = b.state().multiColour;
         const Colour colour = *parseColourArgument(v);
         return sendSetting(
             c, l, LightingPanelModel(b.state()).onMainColourChosen(colour),
             "color: " + colourHex(colour) + "\nmulticolor: off" +
                 (wasMulti ? " (turned off: the effect now shows this colour)" : ""));
     }},
    {"multicolor", "on or off", CLI::IsMember({"on", "off"}),
     [](CliContext& c, DeviceLink& l, LightingBlock& b, const std::string& v) {
         return sendSetting(c, l, LightingPanelModel(b.state()).setMultiColour(v == "on"),
                            "multicolor: " + v);
     }},
    {"choice", "0..3: red, yellow, green, blue", cliNumber(0, 3),
     [](CliContext& c, DeviceLink& l, LightingBlock& b, const std::string& v) {
         return sendSetting(c, l, LightingPanelModel(b.state()).onColourChoice(numberOf(v)),
                            "choice: " + v);
     }},
};

CommandRunner defineLighting(CLI::App& command) {
    // Zero or one subcommand: none prints the state, and one changes a single setting.
    command.require_subcommand(0, 1);
    auto json = std::make_shared<bool>(false);
    command.add_flag("--json", *json, "print the lighting as one JSON object");
    // All setting subcommands write into this one string. That works because at most one of them
    // can be given.
    auto value = std::make_shared<std::string>();
    // Maps each subcommand's pointer to its setting, so the runner can find the chosen one from
    // command.get_subcommands().
    std::map<const CLI::App*, const LightingSetting*> settings;
    for (const LightingSetting& setting : kSettings) {
        CLI::App* sub = command.add_subcommand(
            setting.name, std::string("set the ") + setting.name + ": " + setting.help);
        sub->add_option("VALUE", *value, setting.help)->required()->transform(setting.check);
        settings.emplace(sub, &setting);
    }
    CLI::App* defaults = command.add_subcommand(
        "default", "write the default lighting record (the other settings stay)");

    // The shared pointers keep the parsed values alive inside the runner. command is captured by
    // reference and must outlive it.
    return [json, value, settings, defaults, &command](CliContext& context) {
        LightingBlock block;
        DeviceLink* link = openWithLighting(context, block);
        if (!link) return kExitFailed;
        const int profile = link->keyboard().selectedProfile.load();
        const std::vector<CLI::App*> chosen = command.get_subcommands();
        // With no subcommand, the state read by openWithLighting is printed as text, or as
        // indented JSON with --json.
        if (chosen.empty()) {
            if (*json) {
                context.out << stateJson(profile, block.state()).dump(2) << '\n';
            } else {
                printState(context.out, profile, block.state());
            }
            return kExitOk;
        }
        if (chosen.front() == defaults) {
            // The default record does not depend on the state read, but the read still has to
            // succeed before it is sent.
            return sendSetting(context, *link, LightingPanelModel::defaultRecord(),
                               "default: written");
        }
        return settings.at(chosen.front())->apply(context, *link, block, *value);
    };
}

CommandRunner defineReportRate(CLI::App& command) {
    auto rate = std::make_shared<int>(0);
    // Stored as 0..3 after the transform, and passed to the panel the same way its buttons pass
    // theirs.
    command.add_option("N", *rate, "0..3, as the panel's four report-rate buttons")
        ->required()
        ->transform(cliNumber(0, 3));
    return [rate](CliContext& context) {
        LightingBlock block;
        DeviceLink* link = openWithLighting(context, block);
        if (!link) return kExitFailed;
        return sendSetting(context, *link, LightingPanelModel(block.state()).onReportRate(*rate),
                           "report-rate: " + std::to_string(*rate));
    };
}

CommandRunner defineUserMode(CLI::App& command) {
    auto mode = std::make_shared<int>(0);
    auto name = std::make_shared<std::optional<std::string>>();
    command.add_option("M", *mode, "the user mode 0..9")->required()->transform(cliNumber(0, 9));
    command
        .add_option("--name", *name, "rename the mode, as typing in the window's mode list does")
        ->type_name("NAME");
    return [mode, name](CliContext& context) {
        // Both name checks run before the keyboard is opened, so a bad name touches neither the
        // keyboard nor the files.
        if (*name && (*name)->find_first_of("\r\n") != std::string::npos) {
            return context.usageError("--name: a mode's name is one line");
        }
        // Cutting to the limit changes only a name that is too long. For example, a name one
        // character over the limit no longer equals itself once cut.
        if (*name && cutToCharacters(**name, kMaxUserModeNameChars) != **name) {
            return context.usageError("--name: a mode's name is at most " +
                                      std::to_string(kMaxUserModeNameChars) + " characters");
        }
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        if (!supportsUserModes(context.info().bytes)) {
            return context.failure("the keyboard offers no user-defined lighting (effect 20)");
        }
        // The user-mode files are seeded before KeyColourModel reads them from context.paths.
        seedUserModeFiles(context.paths);
        const int profile = link->keyboard().selectedProfile.load();
        KeyColourModel colours(context.paths);
        // The colour page of mode M for the selected profile is sent and checked before any name
        // is saved, so a failed send leaves the names unchanged.
        const LightingTransaction page = colours.selectUserMode(profile, *mode);
        const int result = page.send(*link);
        if (result != kDeviceOk) return context.deviceFailure("sending the colour page", result);
        if (const int checked = checkWrite(context, *link, page); checked != kExitOk) {
            return checked;
        }
        colours.loadUserModeNames(profile);
        if (*name) {
            colours.renameUserMode(profile, **name);
            // The name is read back from the profile's file to confirm the rename reached the
            // disk.
            if (UserModeFile::ofProfile(context.paths, profile).names()[*mode] != **name) {
                return context.failure("the mode was loaded, but its new name could not be saved");
            }
        }
        // Prints the mode's name from the model after the rename, so a rename shows its new name.
        context.out << "user-mode: " << *mode << " " << colours.modeNames()[*mode] << '\n';
        context.notifyRunningProgram();
        return kExitOk;
    };
}

CommandRunner definePaint(CLI::App& command) {
    auto key = std::make_shared<std::string>();
    auto colourText = std::make_shared<std::string>();
    command.add_option("KEY", *key, "the key by its name (A, F1, Fn ...) or code (0x01E)")
        ->required();
    command.add_option("RRGGBB", *colourText, "the colour in hexadecimal")
        ->required()
        ->check(kColourCheck);
    return [key, colourText](CliContext& context) {
        // The key's button, as a click with the panel open paints it.
        int controlId = 0;
        // Fn has no entry found through parseKeyArgument here, and takes its button from the
        // colour button list at kKeyButtons instead.
        if (equalsIgnoringCase(*key, "Fn")) {
            controlId = colourButtons()[kKeyButtons].controlId;
        } else {
            std::string problem;
            const std::optional<KeyCode> code = parseKeyArgument(context.lang(), *key, problem);
            if (!code) return context.usageError("KEY: " + problem);
            // Every button is checked without stopping, so if several carry the same key, the last
            // one wins.
            for (const KeyButton& button : KeyButtonTable) {
                if (button.key == *code) controlId = button.controlId;
            }
            // Zero stays only when no button carries the key. The keyboard is not opened for such
            // a key.
            if (controlId == 0) {
                return context.usageError("KEY: " + *key + " has no colour of its own to paint");
            }
        }
        LightingBlock block;
        DeviceLink* link = openWithLighting(context, block);
        if (!link) return kExitFailed;
        // Painting applies only to the user-defined effect. Any other effect is refused before the
        // colour files are touched.
        if (block.state().effect != kUserDefinedEffect) {
            return context.failure(
                "keys are painted in the user-defined effect only: select it "
                "first with 'tessera-cli lighting effect 20'");
        }
        seedUserModeFiles(context.paths);
        const int profile = link->keyboard().selectedProfile.load();
        KeyColourModel colours(context.paths);
        colours.loadUserMode(profile);
        // Paint with the paint tool and this colour, then put the user's tool back.
        const UserModeSettings before = colours.settings();
        colours.setPaintColour(profile, *parseColourArgument(*colourText));
        colours.setTool(profile, 0);
        const LightingTransaction paint = colours.paintKey(profile, controlId, true);
        colours.setPaintColour(profile, before.paintColour);
        colours.setTool(profile, before.tool);
        // An empty transaction means the key produced no write, so nothing is sent.
        if (paint.empty()) return context.failure(*key + " cannot be painted");
        const int result = paint.send(*link);
        if (result != kDeviceOk) return context.deviceFailure("sending the key's colour", result);
        if (const int checked = checkWrite(context, *link, paint); checked != kExitOk) {
            return checked;
        }
        context.out << "paint: " << *key << ' ' << colourHex(*parseColourArgument(*colourText))
                    << '\n';
        context.notifyRunningProgram();
        return kExitOk;
    };
}

// Each registration names a top-level command, its help line and the function that defines its
// options and returns its runner.
const CliRegistration lighting{
    {"lighting", "print, or change, the lighting of the profile", defineLighting}};
const CliRegistration reportRate{
    {"report-rate", "set the report rate of the profile (0..3)", defineReportRate}};
const CliRegistration userMode{
    {"user-mode", "load user lighting mode M (0..9) of the profile and send its colours",
     defineUserMode}};
const CliRegistration paint{
    {"paint", "paint one key in the user-defined effect (20) of the profile", definePaint}};

}  // namespace

}  // namespace tessera::cli
