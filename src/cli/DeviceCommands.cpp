// The keyboard's own state: its information block and the active on-board profile.

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/CliNumber.h"
#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/profiles/ActiveProfile.h"

namespace tessera::cli {

namespace {

// Always prints exactly four hex digits, taken from the low 16 bits. 0x0102 gives "0x0102", and
// 0x12345 gives "0x2345" because the shifts stop at 12.
std::string hex4(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xFu];
    return text;
}

// "active-profile: 2 (window: Profile 3)", or its JSON fields.
void printActiveProfile(std::ostream& out, int active) {
    out << "active-profile: " << active << ' ' << windowProfileNote(active) << '\n';
}
void addActiveProfile(nlohmann::json& object, int active) {
    object["activeProfile"] = active;
    // windowProfile is written only for 0..2, as the window numbers them 1..3. Any other value
    // gives activeProfile alone.
    if (active >= 0 && active <= 2) object["windowProfile"] = active + 1;
}

CommandRunner defineInfo(CLI::App& command) {
    // The flag is held in a shared_ptr so the value CLI11 stores during parsing is still reachable
    // from the returned runner after this function has returned.
    auto json = std::make_shared<bool>(false);
    command.add_flag("--json", *json, "print one JSON object");
    return [json](CliContext& context) {
        // Nothing is printed unless the keyboard opens. On failure the runner returns kExitFailed.
        if (!context.openKeyboard()) return kExitFailed;
        const InfoBlock& info = context.info();
        if (*json) {
            nlohmann::json object = {{"firmware", info.firmwareVersion()},
                                     {"firmwareText", hex4(info.firmwareVersion())}};
            addActiveProfile(object, info.activeProfile());
            object["macroCapacity"] = info.macroCapacity();
            object["effects"] = info.effects();
            context.out << object.dump(2) << '\n';
            return kExitOk;
        }
        std::ostringstream effects;
        // A space goes before each effect, giving "effects: 1 4" for two effects, or a bare
        // "effects:" when there are none.
        for (int effect : info.effects()) effects << ' ' << effect;
        context.out << "firmware: " << hex4(info.firmwareVersion()) << '\n';
        printActiveProfile(context.out, info.activeProfile());
        context.out << "macro-capacity: " << info.macroCapacity() << '\n'
                    << "effects:" << effects.str() << '\n';
        return kExitOk;
    };
}

CommandRunner defineProfile(CLI::App& command) {
    // An empty optional means N was not given, and the command only prints the active profile.
    auto wanted = std::make_shared<std::optional<int>>();
    auto json = std::make_shared<bool>(false);
    command.add_option("N", *wanted, "the profile to switch to: 0, 1 or 2 (the window's 1, 2, 3)")
        ->transform(cliNumber(0, 2));
    command.add_flag("--json", *json, "print one JSON object");
    return [wanted, json](CliContext& context) {
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        // This is the active profile from the information block read at open. It is replaced below
        // only after a switch has been checked.
        int active = context.info().activeProfile();
        if (*wanted) {
            const int result = SetActiveProfileIndex(*link, **wanted);
            if (result != kDeviceOk) return context.deviceFailure("switching the profile", result);
            context.notifyRunningProgram();
            // Read back: the keyboard's own information block says which profile is active.
            InfoBlock check;
            // The check reads a fresh information block into its own InfoBlock, rather than
            // trusting the block read before the switch.
            const int read = cmdReadInfo(*link, check.bytes);
            if (read != kDeviceOk) {
                return context.deviceFailure("reading the active profile back to check it", read);
            }
            // A mismatch exits as a failure even though SetActiveProfileIndex returned kDeviceOk.
            if (check.activeProfile() != **wanted) {
                return context.failure(
                    "the keyboard reported the switch done, but its active "
                    "profile is " +
                    std::to_string(check.activeProfile()));
            }
            active = **wanted;
        }
        if (*json) {
            nlohmann::json object;
            addActiveProfile(object, active);
            context.out << object.dump(2) << '\n';
        } else {
            printActiveProfile(context.out, active);
        }
        return kExitOk;
    };
}

// Each CliRegistration pairs a command name and its help text with the function that defines its
// options and returns its runner.
const CliRegistration info{
    {"info", "firmware, active profile, macro capacity and effects", defineInfo}};
const CliRegistration profile{
    {"profile", "print, or switch, the active on-board profile (0..2; the window's 1..3)",
     defineProfile}};

}  // namespace

}  // namespace tessera::cli
