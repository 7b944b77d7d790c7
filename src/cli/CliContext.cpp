/*
 * Gives each command its streams and paths and opens the keyboard lazily: either its own
 * DeviceLink through the device library, read as at a connection, or a link lent by the running
 * program. openKeyboard fixes the selected profile and runs the history hook before handing out
 * the link; later calls reuse the result or the failure. notifyRunningProgram then tells the
 * window to re-read, through the lender's callback or an instance message.
 */
#include "cli/CliContext.h"

#include <ostream>
#include <utility>

#include "core/device/ConnectionRead.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/NexlinkApi.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/InstanceMessage.h"
#include "core/platform/PrivateMessages.h"
#include "core/platform/ProcessLookup.h"
#include "core/platform/Registry.h"

namespace tessera::cli {

namespace {

// The process name searched for when looking for a running program to notify.
constexpr const char* kProgramExeName = "tessera";
// The window answers once it has re-read the keyboard; a busy window answers at once and
// re-reads when its transaction ends.
constexpr int kProgramAnswerMs = 10000;

}  // namespace

CliContext::CliContext(std::string commandPath_, std::optional<int> profile_, PathTable paths_,
                       std::ostream& out_, std::ostream& err_)
    : commandPath(std::move(commandPath_)),
      profile(profile_),
      paths(std::move(paths_)),
      out(out_),
      err(err_) {
    // Until the keyboard's own default layer is read, the built-in one stands in for it.
    initialiseDefaultLayer(state_);
}

CliContext::~CliContext() = default;

// Stores a raw pointer: the lent link must stay alive for as long as this context may call
// openKeyboard.
void CliContext::lendKeyboard(DeviceLink& link, const InfoBlock& info, bool attached,
                              std::function<void()> changed) {
    lent_ = &link;
    lentAttached_ = attached;
    info_ = info;
    changed_ = std::move(changed);
}

DeviceLink* CliContext::openKeyboard() {
    if (lent_) {
        if (!lentAttached_) {
            failure(kNoKeyboardMessage);
            return nullptr;
        }
        const int active = info_.activeProfile();
        // An active profile above 2 falls back to profile 0 unless --profile was given; for
        // example, active 5 selects 0.
        lent_->keyboard().selectedProfile = profile ? *profile : (active <= 2 ? active : 0);
        // The program's keyboard keeps its history as one opened here does, once a command.
        if (const auto keep = std::exchange(afterOpen, nullptr); keep && !keep(*this, *lent_)) {
            return nullptr;
        }
        return lent_;
    }
    // A link that was opened is reused, and a failed open is not retried, so its message is
    // printed only once.
    if (link_) return link_.get();
    if (openFailed_) return nullptr;
    // Set before the attempt and cleared only on full success, so every early return below leaves
    // the failure remembered.
    openFailed_ = true;

    const std::string& libraryPath = paths.deviceLibrary;
    const NexlinkBinding binding = bindNexlink(libraryPath);
    if (!binding.ok()) {
        failure(binding.describe(libraryPath));
        return nullptr;
    }
    auto link = std::make_unique<DeviceLink>(binding.api, state_);
    link->start(nullptr);
    const int count = link->queryDeviceCount();
    // A count of 0 stops here before any read.
    if (count == 0) {
        failure(kNoKeyboardMessage);
        return nullptr;
    }
    state_.lastDeviceCount = count;

    // What the program reads when a keyboard is connected.
    const ConnectionRead read = readAtConnection(*link);
    // The default layer is checked before the information block, so when both reads fail the
    // message names the default layer.
    if (read.defaultLayerResult != kDeviceOk) {
        deviceFailure("reading the keyboard's default key layout", read.defaultLayerResult);
        return nullptr;
    }
    if (read.infoResult != kDeviceOk) {
        deviceFailure("reading the keyboard's information block", read.infoResult);
        return nullptr;
    }
    info_ = read.info;
    const int active = info_.activeProfile();
    // No active profile within 0..2 is stored as -1, while the selected profile then defaults to
    // 0.
    state_.activeProfileIndex = active <= 2 ? active : -1;
    state_.selectedProfile = profile ? *profile : (active <= 2 ? active : 0);

    // If the hook refuses, the new link is destroyed when `link` goes out of scope, and
    // openFailed_ stays true.
    if (afterOpen && !afterOpen(*this, *link)) return nullptr;
    openFailed_ = false;
    link_ = std::move(link);
    return link_.get();
}

const LanguageTables& CliContext::lang() {
    if (!lang_) {
        // The registry and the language tables are created together on first use and kept for
        // later calls.
        registry_ = std::make_unique<Registry>(Registry::forCurrentUser());
        lang_ = std::make_unique<LanguageTables>(paths.exeFolder, *registry_);
    }
    return *lang_;
}

bool CliContext::notifyRunningProgram() {
    // With a lent keyboard, the lender's callback is run and counted as taken, without any message
    // being sent.
    if (changed_) {
        changed_();
        return true;
    }
    // The program is the "tessera" next to this tool; it re-reads the keyboard on MSG_PROFILE.
    const auto instance = findRunningInstance(kProgramExeName, InstanceLock::defaultPath());
    if (!instance) return false;
    // Waits up to kProgramAnswerMs for the program's answer; the result is what
    // sendInstanceMessage reports.
    return sendInstanceMessage(instance->socketPath, {msg::kProfile, msg::kProfileTag, 0},
                               kProgramAnswerMs);
}

int CliContext::failure(std::string_view message) {
    err << "tessera-cli: " << message << '\n';
    return kExitFailed;
}

int CliContext::deviceFailure(std::string_view what, int result) {
    err << "tessera-cli: " << what << " failed: " << describeDeviceResult(result) << '\n';
    return kExitFailed;
}

// For commandPath "lighting effect" the second line reads "Run 'tessera-cli lighting effect
// --help' for its forms."
int CliContext::usageError(std::string_view message) {
    err << "tessera-cli: " << message << '\n'
        << "Run 'tessera-cli " << commandPath << " --help' for its forms.\n";
    return kExitUsage;
}

}  // namespace tessera::cli
