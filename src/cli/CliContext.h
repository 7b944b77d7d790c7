#pragma once
// Everything a command needs: its arguments, the output streams, the program folder and,
// on demand, the keyboard.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommand.h"
#include "core/device/InfoBlock.h"
#include "core/device/KeyboardState.h"
#include "core/platform/PathTable.h"

namespace tessera {
class DeviceLink;
}

namespace tessera::cli {

class CliContext {
  public:
    CliContext(const CliCommand& command, std::vector<std::string> args, std::optional<int> profile,
               PathTable paths, std::ostream& out, std::ostream& err);
    ~CliContext();

    const CliCommand& command;
    const std::vector<std::string> args;  // after the command name
    const std::optional<int> profile;     // --profile P, 0..2
    const PathTable paths;                // the program folder and the per-user files
    std::ostream& out;
    std::ostream& err;

    // Loads the device library, finds the keyboard and reads what the program reads at a
    // connection (default layer, information block). Sets ActiveProfileIndex and
    // SelectedProfile (--profile, else the active one). On failure prints why and returns
    // nullptr: the command then returns kExitFailed. Later calls return the same link.
    DeviceLink* openKeyboard();
    // The information block read by openKeyboard().
    const InfoBlock& info() const { return info_; }
    KeyboardState& state() { return state_; }

    // Print "tessera-cli: <message>" on stderr and return kExitFailed.
    int failure(std::string_view message);
    // Print "tessera-cli: <what> failed: <result in words>" and return kExitFailed.
    int deviceFailure(std::string_view what, int result);
    // Print the message and this command's usage on stderr and return kExitUsage.
    int usageError(std::string_view message);

  private:
    KeyboardState state_;
    InfoBlock info_;
    std::unique_ptr<DeviceLink> link_;
    bool openFailed_ = false;
};

}  // namespace tessera::cli
