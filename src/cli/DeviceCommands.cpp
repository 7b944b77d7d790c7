// The keyboard's own state: its information block and the active on-board profile.

#include <ostream>
#include <sstream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/profiles/ActiveProfile.h"

namespace tessera::cli {

namespace {

std::string hex4(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xFu];
    return text;
}

int runInfo(CliContext& context) {
    if (!context.args.empty()) return context.usageError("info takes no arguments");
    if (!context.openKeyboard()) return kExitFailed;
    const InfoBlock& info = context.info();
    std::ostringstream effects;
    for (int effect : info.effects()) effects << ' ' << effect;
    context.out << "firmware: " << hex4(info.firmwareVersion()) << '\n'
                << "active-profile: " << info.activeProfile() << '\n'
                << "macro-capacity: " << info.macroCapacity() << '\n'
                << "effects:" << effects.str() << '\n';
    return kExitOk;
}

int runProfile(CliContext& context) {
    if (context.args.size() > 1) return context.usageError("profile takes at most one argument");
    std::optional<int> wanted;
    if (context.args.size() == 1) {
        wanted = parseProfileNumber(context.args[0]);
        if (!wanted) {
            return context.usageError("the profile must be 0, 1 or 2, not \"" + context.args[0] +
                                      "\"");
        }
    }
    DeviceLink* link = context.openKeyboard();
    if (!link) return kExitFailed;
    if (!wanted) {
        context.out << "active-profile: " << context.info().activeProfile() << '\n';
        return kExitOk;
    }

    const int result = SetActiveProfileIndex(*link, *wanted);
    if (result != kDeviceOk) return context.deviceFailure("switching the profile", result);
    context.out << "active-profile: " << *wanted << '\n';
    return kExitOk;
}

const CliRegistration info{
    {"info", "", "firmware, active profile, macro capacity and effects", runInfo}};
const CliRegistration profile{
    {"profile", "[N]", "print, or switch to, the active on-board profile (0, 1 or 2)", runProfile}};

}  // namespace

}  // namespace tessera::cli
