// Profile files: capture the keyboard's key maps and macros into one, restore one to the
// keyboard, check, create and show one.

#include <memory>
#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/ProfileReport.h"
#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/Registry.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera::cli {

namespace {

// The program's messages, in the user's language, on stderr. Questions are never asked of a
// script: they count as No.
class StderrPrompter : public Prompter {
  public:
    StderrPrompter(const LanguageTables& lang, std::ostream& err) : lang_(lang), err_(err) {}
    void showMessage(std::string_view textKey) override { showText(lang_.text(textKey)); }
    void showText(std::string_view text) override { err_ << "tessera-cli: " << text << '\n'; }
    bool askYesNo(std::string_view) override { return false; }

  private:
    const LanguageTables& lang_;
    std::ostream& err_;
};

// No windows to refresh.
class NoWindows : public ProfileWindows {
  public:
    void refreshKeyButtons() override {}
    void pendingChangesChanged(bool) override {}
    void keysReset() override {}
    void profileMenuChanged(const ProfileMenuModel&) override {}
    int openCompositeEditors() const override { return 0; }
    bool profileDialogOpen() const override { return false; }
    bool profileDialogApplyEnabled() const override { return false; }
    void profileDialogShowActive(int) override {}
};

// The file argument of a command that takes exactly one, or a usage error.
const std::string* singleFile(CliContext& context, int& status) {
    if (context.args.size() != 1 || context.args[0].empty()) {
        status = context.usageError(std::string(context.command.name) + " needs one FILE");
        return nullptr;
    }
    return &context.args[0];
}

// Why a file is refused, or nothing when it is valid.
bool refuseInvalid(CliContext& context, const std::string& path) {
    const ProfileFileCheck check = CheckProfileFile(path);
    if (check.valid()) return false;
    context.failure(path + ": " + std::string(describeProfileFileProblem(check.problem)));
    return true;
}

int runCapture(CliContext& context) {
    int status = kExitOk;
    const std::string* path = singleFile(context, status);
    if (!path) return status;
    DeviceLink* link = context.openKeyboard();
    if (!link) return kExitFailed;
    if (GetActiveProfileIndex(*link) < 0) {
        return context.failure("the keyboard does not report its active profile");
    }
    Registry registry = Registry::forCurrentUser();
    const LanguageTables lang(context.paths.exeFolder, registry);
    if (!CaptureKeyboardProfile(*link, *path, utf8ToUtf16(lang.text("MACRO_NEW_PREFIX")))) {
        return context.failure("capturing the keyboard's key maps and macros into " + *path +
                               " failed");
    }
    return kExitOk;
}

int runRestore(CliContext& context) {
    int status = kExitOk;
    const std::string* path = singleFile(context, status);
    if (!path) return status;
    if (refuseInvalid(context, *path)) return kExitFailed;
    DeviceLink* link = context.openKeyboard();
    if (!link) return kExitFailed;

    Registry registry = Registry::forCurrentUser();
    const LanguageTables lang(context.paths.exeFolder, registry);
    StderrPrompter prompter(lang, context.err);
    NoWindows windows;
    auto working = std::make_unique<WorkingProfileStore>();
    ProfileContext profiles{*link, *working, context.paths, lang, prompter, windows};
    KeyAssignments assignments(profiles);
    if (!restoreProfileFile(profiles, assignments, *path)) {
        return context.failure("restoring " + *path + " to the keyboard failed");
    }
    return kExitOk;
}

int runCheck(CliContext& context) {
    int status = kExitOk;
    const std::string* path = singleFile(context, status);
    if (!path) return status;
    if (refuseInvalid(context, *path)) return kExitFailed;
    context.out << *path << ": valid\n";
    return kExitOk;
}

int runNew(CliContext& context) {
    int status = kExitOk;
    const std::string* path = singleFile(context, status);
    if (!path) return status;
    if (!NewProfileImage(*path)) return context.failure("cannot write " + *path);
    return kExitOk;
}

int runShow(CliContext& context) {
    const std::string* path = nullptr;
    bool asJson = false;
    for (const std::string& arg : context.args) {
        if (arg == "--json" && !asJson) {
            asJson = true;
        } else if (!path && !arg.empty() && arg.rfind("--", 0) != 0) {
            path = &arg;
        } else {
            return context.usageError("unexpected argument \"" + arg + "\"");
        }
    }
    if (!path) return context.usageError("show needs a FILE");
    if (refuseInvalid(context, *path)) return kExitFailed;
    auto profile = std::make_unique<WorkingProfile>();
    if (!LoadWorkingProfile(*profile, *path)) return context.failure("cannot read " + *path);

    Registry registry = Registry::forCurrentUser();
    const LanguageTables lang(context.paths.exeFolder, registry);
    if (asJson) {
        printProfileJson(context.out, lang, *profile, *path);
    } else {
        printProfileText(context.out, lang, *profile);
    }
    return kExitOk;
}

const CliRegistration capture{{"capture", "FILE",
                               "the keyboard's three key maps and macros into a profile file",
                               runCapture}};
const CliRegistration restore{
    {"restore", "FILE", "check the file, then write its three key maps and macros to the keyboard",
     runRestore}};
const CliRegistration check{{"check", "FILE",
                             "exit 0 when the profile file is valid, 1 with the reason when not",
                             runCheck}};
const CliRegistration newFile{{"new", "FILE", "an empty profile file", runNew}};
const CliRegistration show{
    {"show", "FILE [--json]", "the file's assignments and macros, readable (or as JSON)", runShow}};

}  // namespace

}  // namespace tessera::cli
