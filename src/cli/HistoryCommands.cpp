// The keyboard's earlier states: list them, show one, go back to one.

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/KeyboardHistory.h"
#include "cli/KeyboardSnapshotIo.h"
#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/TextConversion.h"
#include "core/snapshot/SnapshotHistory.h"

namespace tessera::cli {

namespace {

// Copies the file's bytes into a string unchanged, with no check of their encoding.
std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> entryFile(CliContext& context, int n) {
    // The number is passed on as the user typed it, where 1 is the newest entry as in the listing.
    // A missing entry reports the failure here, so callers only return kExitFailed.
    const auto file = SnapshotHistory::forCurrentUser().entry(static_cast<std::size_t>(n));
    if (!file) context.failure("the history has no entry " + std::to_string(n));
    return file;
}

CommandRunner defineHistory(CLI::App& command) {
    // Exactly one of list, show or revert must be named.
    command.require_subcommand(1, 1);
    // show and revert share one N, and only the subcommand that was parsed sets it.
    auto n = std::make_shared<int>(0);
    CLI::App* list = command.add_subcommand("list", "the kept states, 1 the newest");
    CLI::App* show = command.add_subcommand("show", "print entry N as a snapshot document");
    show->add_option("N", *n, "the entry, 1 the newest")->required()->check(CLI::PositiveNumber);
    CLI::App* revert =
        command.add_subcommand("revert", "write entry N back to the keyboard and its files");
    revert->add_option("N", *n, "the entry, 1 the newest")->required()->check(CLI::PositiveNumber);
    // revert needs no pointer of its own: with exactly one subcommand required, whatever is
    // neither list nor show is revert.
    return [n, list, show](CliContext& context) {
        const SnapshotHistory history = SnapshotHistory::forCurrentUser();
        if (list->parsed()) {
            const std::vector<std::string> files = history.entries();
            for (std::size_t i = 0; i < files.size(); ++i) {
                context.out << (i + 1) << ": " << SnapshotHistory::noteOf(files[i]) << '\n';
            }
            // An empty history prints only this line and still succeeds.
            if (files.empty()) context.out << "no states kept yet\n";
            return kExitOk;
        }
        const auto file = entryFile(context, *n);
        if (!file) return kExitFailed;
        if (show->parsed()) {
            const auto bytes = readWholeFile(*file);
            if (!bytes) return context.failure("cannot read " + *file);
            context.out << textOf(*bytes);
            return kExitOk;
        }
        // Read before the present state is kept as entry 1.
        const auto snapshot = readSnapshotFile(context, *file);
        if (!snapshot) return kExitFailed;
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        return loadSnapshot(context, *link, *snapshot, Misfits::Refuse);
    };
}

const CliRegistration historyCommand{
    {"history", "the keyboard's states before each change: list, show or revert to one",
     defineHistory}};

}  // namespace

// Exact command paths that write to the keyboard, plus every lighting subcommand, matched by the
// "lighting " prefix. A bare "lighting" does not match because of the trailing space.
bool changesKeyboard(std::string_view commandPath) {
    for (std::string_view writer : {"key", "macros remove", "restore", "report-rate", "user-mode",
                                    "paint", "snapshot load", "history revert"}) {
        if (commandPath == writer) return true;
    }
    return commandPath.rfind("lighting ", 0) == 0;
}

// A subset of the writers in changesKeyboard: paint, report-rate, user-mode and the lighting
// commands are not in it.
bool keepsHistoryFromItsRead(std::string_view commandPath) {
    for (std::string_view reader :
         {"key", "macros remove", "restore", "snapshot load", "history revert"}) {
        if (commandPath == reader) return true;
    }
    return false;
}

std::optional<KeyboardImage> readKeepingHistory(CliContext& context, DeviceLink& link) {
    // Without history the image is read directly, with the language's new-macro prefix passed to
    // readKeyboardImage as UTF-16.
    if (!context.historyWanted()) {
        return readKeyboardImage(link, utf8ToUtf16(context.lang().text("MACRO_NEW_PREFIX")));
    }
    KeyboardRead read = readKeyboard(context, link);
    // If keeping the state fails, nothing is returned and the caller writes nothing.
    if (!context.keepHistory(read)) return std::nullopt;
    return std::move(read.image);
}

bool keepStateBeforeChange(CliContext& context, DeviceLink& link) {
    // Makes its own read of the keyboard just to take the history entry.
    return keepReadStateBeforeChange(context, readKeyboard(context, link));
}

bool keepReadStateBeforeChange(CliContext& context, const KeyboardRead& read) {
    std::string problem;
    bool noAnswer = false;
    const auto snapshot = snapshotOf(context, read, problem, noAnswer);
    // Only a keyboard that did not answer stops the change. Returning false tells the caller not
    // to write.
    if (!snapshot && noAnswer) {
        context.failure("the keyboard's present state could not be read for the history (" +
                        problem + "); nothing was written");
        return false;
    }
    // Any other snapshot problem only warns on err and returns true, so the change goes ahead
    // without an entry.
    if (!snapshot) {
        context.err << "tessera-cli: the state before this change could not be kept in the "
                       "history: "
                    << problem << '\n';
        return true;
    }
    SnapshotHistory history = SnapshotHistory::forCurrentUser();
    // A failed save likewise warns and lets the change proceed. The command path is passed to keep
    // along with the snapshot.
    if (std::string why; !history.keep(context.lang(), *snapshot, context.commandPath, why)) {
        context.err << "tessera-cli: the state before this change could not be saved in "
                    << history.folder() << " (" << why
                    << "); the change is made without a history entry\n";
    }
    return true;
}

}  // namespace tessera::cli
