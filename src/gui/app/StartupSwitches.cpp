/*
 * Turns one command-line argument into a startup switch by comparing it, without regard to case,
 * with the two known switch texts.
 */
#include "gui/app/StartupSwitches.h"

#include <algorithm>
#include <cctype>

namespace tessera {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, so std::equal never reads past the end of b. Characters go
    // through unsigned char because tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

StartupSwitch startupSwitchOf(std::string_view argument) {
    if (equalsIgnoringCase(argument, "/Kill")) return StartupSwitch::Kill;
    if (equalsIgnoringCase(argument, "/Start")) return StartupSwitch::Start;
    return StartupSwitch::None;
}

}  // namespace tessera
