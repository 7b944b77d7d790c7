// The whole keyboard in one file: save it, load it back.

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/KeyboardSnapshotIo.h"
#include "core/device/DeviceLink.h"
#include "core/platform/FileIo.h"

namespace tessera::cli {

namespace {

// Sets up save and load; `path` is shared by both, since only one of them is parsed.
CommandRunner defineSnapshot(CLI::App& command) {
    // Exactly one subcommand must be given, so when save was not parsed, the runner treats the
    // call as load.
    command.require_subcommand(1, 1);
    auto path = std::make_shared<std::string>();
    auto force = std::make_shared<bool>(false);
    auto listMisfits = std::make_shared<bool>(false);
    CLI::App* save = command.add_subcommand(
        "save", "the keyboard and its user lighting modes into a snapshot file");
    save->add_option("FILE", *path, "the snapshot file to write")->required();
    CLI::App* load = command.add_subcommand(
        "load", "check a snapshot file whole, then write it to the keyboard in one transaction");
    load->add_option("FILE", *path, "the snapshot file to load")->required();
    load->add_flag("--force", *force,
                   "write what fits a keyboard that differs from the one the snapshot came from "
                   "(another firmware, effects or macro room), and list what was left out");
    load->add_flag("--list-misfits", *listMisfits,
                   "when refused for what does not fit this keyboard, also print each misfit "
                   "on stdout as a line \"misfit: PLACE: why\"");
    // Only `save` is captured; the load branch needs no pointer of its own because it is the only
    // other choice.
    return [path, force, listMisfits, save](CliContext& context) {
        if (save->parsed()) {
            DeviceLink* link = context.openKeyboard();
            if (!link) return kExitFailed;
            std::string problem;
            bool noAnswer = false;
            const auto snapshot = takeSnapshot(context, *link, problem, noAnswer);
            // When the keyboard cannot be read, no file is touched, and the message names the path
            // that stays unwritten.
            if (!snapshot) return context.failure(problem + "; " + *path + " was not written");
            const std::string document = snapshotDocument(context, *snapshot, "saved");
            // On failure, an existing file at the path keeps its old contents, as the message
            // says.
            if (!writeFileAtomically(*path, document)) {
                return context.failure("cannot write " + *path +
                                       "; an existing file stays as it was");
            }
            context.out << *path << ": the key maps, macros, lighting, report rates, colour "
                        << "pages and user modes (" << document.size() << " bytes)\n";
            return kExitOk;
        }
        // The file is read and checked before the keyboard is opened, so a bad file never reaches
        // the device.
        const auto snapshot = readSnapshotFile(context, *path);
        if (!snapshot) return kExitFailed;
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        // --force takes precedence over --list-misfits; without either, a snapshot that does not
        // fit is refused without listing.
        const Misfits misfits = *force         ? Misfits::LeaveOut
                                : *listMisfits ? Misfits::RefuseListing
                                               : Misfits::Refuse;
        return loadSnapshot(context, *link, *snapshot, misfits);
    };
}

const CliRegistration snapshot{
    {"snapshot", "save the whole keyboard to a file, or load one back", defineSnapshot}};

}  // namespace

}  // namespace tessera::cli
