// Profile files: capture the keyboard's key maps and macros into one (also as a backup),
// restore one to the keyboard, check, create, show one, and import one from JSON.

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/AreaReadBack.h"
#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/KeyboardHistory.h"
#include "cli/KeyboardProfile.h"
#include "cli/KeyboardSnapshotIo.h"
#include "cli/ProfileReport.h"
#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/AssignmentWrite.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileFile.h"
#include "core/snapshot/ProfileJson.h"

namespace tessera::cli {

namespace {

// Why a file is refused, or nothing when it is valid.
bool refuseInvalid(CliContext& context, const std::string& path) {
    // CheckProfileFile finds the first problem. A place with a non-negative slot is named by that
    // slot's key in the current language; other places get an empty slot name, and
    // describeProfileFilePlace words the place alone.
    const ProfileFileCheck check = CheckProfileFile(path);
    if (check.valid()) return false;
    const std::string place = describeProfileFilePlace(
        check.place, check.place.slot >= 0
                         ? slotName(context.lang(), static_cast<KeySlot>(check.place.slot))
                         : std::string());
    // The message reads "FILE: place: problem", or just "FILE: problem" when the place text is
    // empty. Returning true lets each caller stop at once with kExitFailed.
    context.failure(path + ": " + (place.empty() ? "" : place + ": ") +
                    std::string(describeProfileFileProblem(check.problem)));
    return true;
}

// FILE is a required positional argument, so CLI11 rejects the command line before any runner runs
// when it is missing.
CLI::Option* addFile(CLI::App& command, std::string& path, const std::string& help) {
    return command.add_option("FILE", path, help)->required();
}

// The path lives in a shared_ptr because CLI11 fills the string during parsing, after this
// function returns, and the returned runner must read that same string later. Both capture and
// backup register this definer.
CommandRunner defineCapture(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    addFile(command, *path, "the profile file to write");
    return [path](CliContext& context) {
        // A null link ends the command with kExitFailed and no further message here.
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        // A negative index means the keyboard gave no active profile, so nothing is read or
        // written.
        if (GetActiveProfileIndex(*link) < 0) {
            return context.failure("the keyboard does not report its active profile");
        }
        // readKeyboardImage is given the language's MACRO_NEW_PREFIX text, converted to UTF-16.
        KeyboardImage image =
            readKeyboardImage(*link, utf8ToUtf16(context.lang().text("MACRO_NEW_PREFIX")));
        // A capture that is not whole never replaces a file, which may be a good backup.
        if (!image.whole()) {
            // Builds, for example, "the key maps of profile … and the macro area"; when only the
            // macros failed, there is no leading " and ".
            std::string missing;
            if (const std::string layers = image.unreadableLayerNames(); !layers.empty()) {
                missing = "the key maps of profile " + layers;
            }
            if (image.macros != AreaRead::Whole) {
                missing += std::string(missing.empty() ? "" : " and ") + "the macro area";
            }
            return context.failure(missing + " could not be read from the keyboard; " + *path +
                                   " was not written");
        }
        // This runs only after the whole-image check, so a partial read never reaches the disk.
        if (!SaveWorkingProfile(image.content, *path)) {
            return context.failure("cannot write " + *path +
                                   " (the disk is full or the folder cannot be written); an "
                                   "existing file stays as it was");
        }
        // Success prints one line on the output stream; failures go through context.failure
        // instead.
        context.out << *path << ": the three key maps and the macros\n";
        return kExitOk;
    };
}

// Restore runs in a fixed order: it checks the file, opens the keyboard, reads and records the
// current state, writes the file, notifies, and then reads back to verify.
CommandRunner defineRestore(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    auto force = std::make_shared<bool>(false);
    addFile(command, *path, "the profile file to write to the keyboard");
    // The flag's value goes into KeyboardProfile as its third argument; it is not consulted
    // anywhere else here.
    command.add_flag("--force", *force,
                     "answer Yes to the questions of the restore (its safety backup failed, or "
                     "the keyboard's macros could not be read and would be replaced)");
    return [path, force](CliContext& context) {
        // The file is checked before the keyboard is opened, so an invalid file never leads to any
        // device traffic.
        if (refuseInvalid(context, *path)) return kExitFailed;
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        // One read of the keyboard serves the history and the restore's own undo copy.
        std::optional<KeyboardImage> image = readKeepingHistory(context, *link);
        if (!image) return kExitFailed;
        // KeyboardProfile bundles the context, the link and the force flag, and supplies the
        // profile context and assignments that the restore writes through.
        KeyboardProfile keyboard(context, *link, *force);
        if (!restoreProfileFile(keyboard.profileContext(), keyboard.assignments(), *path,
                                std::move(image))) {
            return context.failure("restoring " + *path + " to the keyboard failed");
        }
        // The notification is sent once the restore reports success, before verification, so it is
        // sent even when the read-back later fails.
        context.notifyRunningProgram();
        // Read back: the keyboard's acknowledgement does not say that it stored the bytes. The
        // write's plan is worked out again from what was written, as the write worked it out.
        const KeyboardState& state = link->keyboard();
        // The plan covers all three layers ({true, true, true}) and uses the working profile the
        // restore left in keyboard.working(), the keyboard's current macro capacity and its
        // default layer.
        const AssignmentWritePlan plan =
            planAssignmentWrite(makeApplySnapshot(*keyboard.working()), state.macroCapacity.load(),
                                {true, true, true}, state.defaultLayer());
        // When verification fails, each area not in the Written state gets its own failure line,
        // and the command then ends with one summary failure.
        const std::vector<AreaCheck> areas = readBackAssignments(*link, plan);
        if (!allWritten(areas)) {
            for (const AreaCheck& area : areas) {
                if (area.state != AreaState::Written)
                    context.failure(area.name + ": " + stateWords(area.state));
            }
            return context.failure("the keyboard reported " + *path +
                                   " written, but reading it back shows otherwise");
        }
        context.out << *path << ": written to the keyboard's three key maps and macros\n";
        return kExitOk;
    };
}

// Check only validates the file and never opens the keyboard: exit kExitOk with "valid", or the
// reason through refuseInvalid.
CommandRunner defineCheck(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    addFile(command, *path, "the profile file to check");
    return [path](CliContext& context) {
        if (refuseInvalid(context, *path)) return kExitFailed;
        context.out << *path << ": valid\n";
        return kExitOk;
    };
}

// New prints nothing on success; its only message is the failure.
CommandRunner defineNew(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    addFile(command, *path, "the profile file to write");
    return [path](CliContext& context) {
        if (!NewProfileImage(*path)) return context.failure("cannot write " + *path);
        return kExitOk;
    };
}

// Show validates the file first, then loads it, so a load failure here means the file could not be
// read at all.
CommandRunner defineShow(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    addFile(command, *path, "the profile file to show");
    command.add_flag("--json", *json,
                     "print the whole profile as one JSON object (docs/profile-json.md), which "
                     "import reads back");
    return [path, json](CliContext& context) {
        if (refuseInvalid(context, *path)) return kExitFailed;
        auto profile = std::make_unique<WorkingProfile>();
        if (!LoadWorkingProfile(*profile, *path)) return context.failure("cannot read " + *path);

        const LanguageTables& lang = context.lang();
        if (*json) {
            // The dump uses a two-space indent and keeps non-ASCII text as UTF-8. With
            // error_handler_t::replace, invalid UTF-8 in names becomes U+FFFD instead of throwing.
            context.out << profileToJson(lang, *profile, *path)
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                        << '\n';
        } else {
            printProfileText(context.out, lang, *profile);
        }
        return kExitOk;
    };
}

// Import writes nothing unless the whole JSON converts: SaveWorkingProfile is reached only after
// profileFromJson succeeds.
CommandRunner defineImport(CLI::App& command) {
    auto source = std::make_shared<std::string>();
    auto target = std::make_shared<std::string>();
    command
        .add_option("FILE.json", *source, "the JSON form of a profile, as show --json prints it")
        ->required();
    command.add_option("OUT.tpf", *target, "the profile file to write")->required();
    return [source, target](CliContext& context) {
        const std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(*source);
        if (!bytes) return context.failure("cannot read " + *source);
        auto profile = std::make_unique<WorkingProfile>();
        std::string error;
        // The file bytes are turned into text as they are; any parse or validation problem comes
        // back as the error string.
        if (!profileFromJson(std::string(bytes->begin(), bytes->end()), *profile, error)) {
            return context.failure(*source + ": " + error + "; nothing was written");
        }
        if (!SaveWorkingProfile(*profile, *target)) {
            return context.failure("cannot write " + *target);
        }
        // The report counts the macros; key entries are not counted.
        context.out << *target << ": " << profile->macros.size() << " macros\n";
        return kExitOk;
    };
}

// Each registration pairs a subcommand name and its help line with the definer that builds it.
// capture and backup share defineCapture, so they behave the same.
const CliRegistration capture{
    {"capture", "the keyboard's three key maps and macros into a profile file", defineCapture}};
const CliRegistration backup{{"backup",
                              "back up the keyboard's three key maps and macros to a profile file "
                              "(as capture)",
                              defineCapture}};
const CliRegistration restore{
    {"restore", "check the file, then write its three key maps and macros to the keyboard",
     defineRestore}};
const CliRegistration check{
    {"check", "exit 0 when the profile file is valid, 1 with the reason when not", defineCheck}};
const CliRegistration newFile{{"new", "an empty profile file", defineNew}};
const CliRegistration show{
    {"show", "the file's assignments and macros, readable or as JSON", defineShow}};
const CliRegistration import{
    {"import", "a profile file from the JSON that show --json prints", defineImport}};

}  // namespace

}  // namespace tessera::cli
