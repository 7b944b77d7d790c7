#pragma once
// Everything a command needs besides its own arguments: the output streams, the program
// folder and, on demand, the keyboard.

#include <functional>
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
class LanguageTables;
class Registry;
}  // namespace tessera

namespace tessera::cli {

struct KeyboardRead;

class CliContext {
  public:
    CliContext(std::string commandPath, std::optional<int> profile, PathTable paths,
               std::ostream& out, std::ostream& err);
    ~CliContext();

    const std::string commandPath;     // e.g. "lighting effect", for messages
    const std::optional<int> profile;  // --profile P, 0..2
    const PathTable paths;             // the program folder and the per-user files
    std::ostream& out;
    std::ostream& err;
    // Runs once the keyboard is open, before the command uses it (the history's hook); when it
    // returns false (the reason printed) the keyboard is not used: openKeyboard() fails.
    std::function<bool(CliContext&, DeviceLink&)> afterOpen;
    // Set instead of afterOpen for a command that reads the key maps and macros anyway: the
    // history entry is kept from the command's own read. When historyWanted(), the command
    // reads the keyboard with readKeyboard() and passes it to keepHistory() before it writes
    // (readKeepingHistory() does both); false (the reason printed) stops the command.
    std::function<bool(CliContext&, const KeyboardRead&)> historyFromRead;
    bool historyWanted() const { return static_cast<bool>(historyFromRead); }
    bool keepHistory(const KeyboardRead& read) {
        return !historyWanted() || historyFromRead(*this, read);
    }

    // Loads the device library, finds the keyboard and reads what the program reads at a
    // connection (default layer, information block). Sets ActiveProfileIndex and
    // SelectedProfile (--profile, else the active one). On failure prints why and returns
    // nullptr: the command then returns kExitFailed. Later calls return the same link.
    DeviceLink* openKeyboard();
    // The running program lends the keyboard it holds: openKeyboard() then opens and reads
    // nothing, fails when the program has no keyboard `attached`, answers from `info` (what
    // the program read at the keyboard's connection) and sets the selected profile on the
    // link's state; notifyRunningProgram() calls `changed`.
    void lendKeyboard(DeviceLink& link, const InfoBlock& info, bool attached,
                      std::function<void()> changed);

    // The information block read by openKeyboard().
    const InfoBlock& info() const { return info_; }
    KeyboardState& state() { return state_; }
    // The program's language tables, in the user's language.
    const LanguageTables& lang();

    // Tells the running program, if any, that the keyboard changed, so that its window
    // re-reads it. True when a program took the message.
    bool notifyRunningProgram();

    // Print "tessera-cli: <message>" on stderr and return kExitFailed.
    int failure(std::string_view message);
    // Print "tessera-cli: <what> failed: <result in words>" and return kExitFailed.
    int deviceFailure(std::string_view what, int result);
    // Print the message and where to find this command's forms on stderr; kExitUsage.
    int usageError(std::string_view message);

  private:
    KeyboardState state_;
    InfoBlock info_;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<LanguageTables> lang_;
    bool openFailed_ = false;
    DeviceLink* lent_ = nullptr;
    bool lentAttached_ = false;
    std::function<void()> changed_;
};

// What openKeyboard() says when no keyboard is attached.
inline constexpr std::string_view kNoKeyboardMessage =
    "no keyboard found: connect the keyboard and try again";

}  // namespace tessera::cli
