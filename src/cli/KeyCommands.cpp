// Key assignments and macros on the keyboard, as the composite editor and the window's
// Apply change them, and the three on-board profiles at a glance.

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <sstream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "cli/CliNumber.h"
#include "cli/KeyArgument.h"
#include "cli/KeyboardHistory.h"
#include "cli/KeyboardProfile.h"
#include "cli/ProfileReport.h"
#include "core/device/DeviceLink.h"
#include "core/editor/KeyAssignmentStore.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"
#include "core/keys/KeyEntry.h"
#include "core/keys/KeyNames.h"
#include "core/macros/MacroList.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyboardImage.h"

namespace tessera::cli {

namespace {

// Printed whenever the macro area was not read whole, so that an unknown macro list is never shown
// as empty.
constexpr const char* kMacrosUnreadable =
    "the keyboard's macro area could not be read: its macros are unknown";
// Number of choices for each verb: media takes 0..17 and function takes 0..10, matching the help
// text and parseAction's messages.
constexpr int kMediaFunctions = 18;
constexpr int kFunctionKeys = 11;

// What ACTION asks for, before the keyboard is read: the macro is looked up afterwards.
struct Assignment {
    // Left as KIND_DEFAULT with value 0 when the verb is "default".
    std::uint16_t kind = KIND_DEFAULT;
    std::uint32_t value = 0;
    // Set only for the macro verb. The name is resolved to a macro number only after the keyboard
    // has been read.
    std::string macroName;
    // Empty means the macro keeps its current repeat count.
    std::optional<int> repeat;
};

// ACTION's words as an assignment, or empty with `problem` naming what is wrong.
std::optional<Assignment> parseAction(const LanguageTables& lang,
                                      const std::vector<std::string>& words, std::string& problem) {
    // Relies on ACTION having at least one word, which its required() option provides. values
    // counts the words after the verb.
    const std::string& verb = words[0];
    const std::size_t values = words.size() - 1;
    // expect checks that count and sets problem on a miss. "key" alone has 0 values and fails the
    // 1..1 check.
    auto expect = [&](std::size_t low, std::size_t high, const char* form) {
        if (values >= low && values <= high) return true;
        problem = std::string("ACTION: ") + form;
        return false;
    };
    Assignment a;
    if (verb == "default") {
        if (!expect(0, 0, "default takes no value")) return std::nullopt;
        return a;
    }
    if (verb == "key") {
        if (!expect(1, 1, "key needs the key to send, e.g. key B or key 0x030"))
            return std::nullopt;
        const std::optional<KeyCode> code = parseKeyArgument(lang, words[1], problem);
        // G keys cannot be sent, and other codes must pass keyCanBeSent. If the key does not
        // parse, parseKeyArgument's problem is kept. Every failure is prefixed with "ACTION: "
        // below.
        if (code && *code >= kFirstGKeyCode && *code <= kLastGKeyCode) {
            problem = "\"" + words[1] + "\" is a macro key; it cannot be sent";
        } else if (code && !keyCanBeSent(*code)) {
            problem = "the keyboard cannot send " + keyName(lang, *code) +
                      ": it has no code on the keyboard's key page (the key would go dead)";
        } else if (code) {
            a.kind = KIND_KEY;
            a.value = *code;
            return a;
        }
        problem = "ACTION: " + problem;
        return std::nullopt;
    }
    if (verb == "mouse") {
        if (!expect(1, 1, "mouse needs left, right, middle, up or down")) return std::nullopt;
        // Each mouse word maps to a fixed code, stored as an ordinary KIND_KEY assignment.
        static const std::pair<const char*, KeyCode> buttons[] = {
            {"left", 0x171}, {"right", 0x172}, {"middle", 0x173}, {"up", 0x161}, {"down", 0x162}};
        for (const auto& [word, code] : buttons) {
            if (words[1] == word) {
                a.kind = KIND_KEY;
                a.value = code;
                return a;
            }
        }
        problem = "ACTION: mouse needs left, right, middle, up or down, not \"" + words[1] + "\"";
        return std::nullopt;
    }
    if (verb == "media" || verb == "function") {
        const bool media = verb == "media";
        const int count = media ? kMediaFunctions : kFunctionKeys;
        if (!expect(1, 1,
                    media ? "media needs a media function 0..17"
                          : "function needs a keyboard function 0..10")) {
            return std::nullopt;
        }
        // The upper bound is count - 1, so "media 18" fails against 0..17 and "function 0x0A" is
        // accepted as 10.
        const std::optional<int> n = parseCliNumber(words[1], 0, count - 1, problem);
        if (!n) {
            problem = "ACTION: " + verb + ": " + problem;
            return std::nullopt;
        }
        a.kind = media ? KIND_MEDIA : KIND_FUNCTION;
        a.value = static_cast<std::uint32_t>(*n);
        return a;
    }
    if (verb == "macro") {
        if (!expect(1, 2, "macro needs the macro's NAME and, if wanted, a REPEAT count 1..255")) {
            return std::nullopt;
        }
        a.kind = KIND_MACRO;
        a.macroName = words[1];
        if (values == 2) {
            // The repeat is bounded by kMinMacroCycles..kMaxMacroCycles. Without a REPEAT word,
            // a.repeat stays empty.
            a.repeat = parseCliNumber(words[2], kMinMacroCycles, kMaxMacroCycles, problem);
            if (!a.repeat) {
                problem = "ACTION: REPEAT: " + problem;
                return std::nullopt;
            }
        }
        return a;
    }
    problem =
        "ACTION: \"" + verb + "\" is not an action (default, key, mouse, media, function, macro)";
    return std::nullopt;
}

// The slot of a key the window has a button for: the key buttons and the G keys.
std::optional<KeySlot> assignableSlot(KeyCode code) {
    // G keys always get a slot. Any other key gets one only if some KeyButtonTable entry holds its
    // code.
    if (code >= kFirstGKeyCode && code <= kLastGKeyCode) return slotOfCode(code);
    for (const KeyButton& button : KeyButtonTable) {
        if (button.key == code) return slotOfCode(code);
    }
    return std::nullopt;
}

// "3, 7": the numbers of the macros at `positions`.
std::string macroNumbers(const std::vector<MacroRecord>& macros,
                         const std::vector<std::size_t>& positions) {
    std::string list;
    for (const std::size_t i : positions) {
        // A comma goes before every number except the first.
        list += (list.empty() ? "" : ", ") + std::to_string(macros[i].number);
    }
    return list;
}

// The macro named `name`: the only one of exactly that name, else the only one that matches
// without regard to case. Its position, or empty with `problem` (also when several match:
// picking one of them would be a guess).
std::optional<std::size_t> findMacro(const std::vector<MacroRecord>& macros,
                                     const std::string& name, std::string& problem) {
    // The exact comparison is made in UTF-16 and the case-free one in UTF-8. An exact match is
    // also collected in the loose list.
    const std::u16string wanted = utf8ToUtf16(name);
    std::vector<std::size_t> exact;
    std::vector<std::size_t> loose;
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].name == wanted) exact.push_back(i);
        if (equalsIgnoringCase(utf16ToUtf8(macros[i].name), name)) loose.push_back(i);
    }
    // Exact matches take precedence. With macros "Copy" and "copy", the name "Copy" finds one, but
    // "COPY" finds two loose matches and is refused.
    const std::vector<std::size_t>& found = exact.empty() ? loose : exact;
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
        problem = "more than one macro is named \"" + name + "\"" +
                  (exact.empty() ? " in other letter cases" : "") + " (numbers " +
                  macroNumbers(macros, found) + "); rename them apart in the window first";
    } else {
        problem = macros.empty() ? "the keyboard holds no macros"
                                 : "the keyboard holds no macro named \"" + name +
                                       "\" ('tessera-cli macros' lists them)";
    }
    return std::nullopt;
}

// What entry `index` does, as printed: "default", or the assignment with a macro's repeat.
std::string shownEntry(const LanguageTables& lang, const WorkingProfile& working,
                       std::size_t index) {
    const KeyEntry& entry = working.entries[index];
    if (entry.kind == KIND_DEFAULT) return "default";
    std::string text = describeEntry(lang, working, index);
    // The repeat is taken from the macro whose number equals the entry's value. If no macro has
    // that number, no repeat is shown.
    if (entry.kind == KIND_MACRO) {
        for (const MacroRecord& macro : working.macros) {
            if (macro.number == entry.value) text += ", repeat " + std::to_string(macro.cycles);
        }
    }
    return text;
}

CommandRunner defineKey(CLI::App& command) {
    // The options live in shared_ptrs so the runner, called after parsing, sees what CLI11 stored.
    auto key = std::make_shared<std::string>();
    auto action = std::make_shared<std::vector<std::string>>();
    auto force = std::make_shared<bool>(false);
    command
        .add_option("KEY", *key,
                    "the key by its name (A, F1, Left Ctrl, G1..G9, bank B's "
                    "G10..G18) or its code (0x01E)")
        ->required();
    command
        .add_option("ACTION", *action,
                    "default | key KEY | mouse left|right|middle|up|down | media 0..17 | "
                    "function 0..10 | macro NAME [REPEAT]")
        ->required()
        ->expected(-1);  // its words are counted by the action itself
    command.add_flag("--force", *force,
                     "write even when the keyboard's macros could not be read (they are replaced)");
    return [key, action, force](CliContext& context) {
        std::string problem;
        const std::optional<KeyCode> code = parseKeyArgument(context.lang(), *key, problem);
        // KEY and ACTION are both checked before the keyboard is opened, so a usage error never
        // touches the device.
        if (!code) return context.usageError("KEY: " + problem);
        const std::optional<KeySlot> slot = assignableSlot(*code);
        if (!slot)
            return context.usageError("KEY: " + *key + " has no button in the window to assign");
        const std::optional<Assignment> wanted = parseAction(context.lang(), *action, problem);
        if (!wanted) return context.usageError(problem);

        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        // The slot must have a position in the default layer of the keyboard state. Otherwise the
        // command fails before anything is read or written.
        if (!slotHasLayerPosition(*slot, context.state().defaultLayer())) {
            return context.failure(slotName(context.lang(), *slot) +
                                   " has no position in the keyboard's key map (its default "
                                   "layer holds no such key): an assignment cannot be written");
        }
        // Reads the keyboard and, when history is wanted, keeps the state before the change.
        // KeyboardProfile then takes this image instead of reading again.
        std::optional<KeyboardImage> image = readKeepingHistory(context, *link);
        if (!image) return kExitFailed;
        KeyboardProfile keyboard(context, *link, *force);
        if (!keyboard.read(std::move(image))) return kExitFailed;
        // The handle from working() is kept alive for as long as working, which refers into it, is
        // used.
        const auto locked = keyboard.working();
        WorkingProfile& working = *locked;
        // The key is assigned in the profile the keyboard reports as selectedProfile, not
        // necessarily the active one.
        const int profile = link->keyboard().selectedProfile.load();
        // Entries of all profiles lie in one array, kKeyEntriesPerBlock per profile. Profile 1,
        // slot 5 gives index kKeyEntriesPerBlock + 5.
        const std::size_t index = static_cast<std::size_t>(profile * kKeyEntriesPerBlock + *slot);

        Assignment a = *wanted;
        std::uint32_t number = 0;
        int repeat = 0;
        if (a.kind == KIND_MACRO) {
            // The macro is looked up only now, in the macros just read, so a name that is absent
            // or ambiguous fails before any write.
            const std::optional<std::size_t> m = findMacro(working.macros, a.macroName, problem);
            if (!m) return context.failure(problem);
            MacroRecord& macro = working.macros[*m];
            // A REPEAT given here changes the macro itself, so every key that plays it repeats
            // that often.
            if (a.repeat) macro.cycles = static_cast<std::uint8_t>(*a.repeat);
            number = macro.number;
            repeat = macro.cycles;
        }
        // Sending a key its own code is its default, as in the editor.
        if (a.kind == KIND_KEY && a.value == *code) a.kind = KIND_DEFAULT;
        const bool macro = a.kind == KIND_MACRO;
        // A macro entry stores the repeat count and the macro number. Every other kind stores the
        // slot's G-key identity code and its value, which is 0 for default.
        storeKeyAssignment(working, index, a.kind,
                           macro ? static_cast<std::uint16_t>(repeat) : gKeyIdentityCode(*slot),
                           macro ? number : (a.kind == KIND_DEFAULT ? 0 : a.value));
        // If the write fails, the command returns at once with nothing reported and nothing
        // checked.
        if (!keyboard.write()) return kExitFailed;
        context.notifyRunningProgram();
        // The expected text is taken from working before the read-back, so it reflects what was
        // written.
        const std::string assigned = shownEntry(context.lang(), working, index);
        // Read back: the keyboard must now hold what is reported.
        KeyboardProfile check(context, *link, false);
        if (!check.read() || check.working().image().macros != AreaRead::Whole) {
            return context.failure(
                "written, but the key maps and macros could not be read back to check it");
        }
        const std::string held = shownEntry(context.lang(), *check.working(), index);
        // The check compares printed text, so kind, value and, for macros, the repeat must all
        // read back the same.
        if (held != assigned) {
            return context.failure(
                "the keyboard reported the write done, but reading it back shows " +
                slotName(context.lang(), *slot) + ": " + held);
        }
        context.out << "profile " << profile << ' ' << windowProfileNote(profile) << ": "
                    << slotName(context.lang(), *slot) << ": " << assigned << '\n';
        return kExitOk;
    };
}

// Where a macro is used: "profile 0 A, profile 2 G1".
std::string usersOf(const LanguageTables& lang, const WorkingProfile& working,
                    std::uint16_t number) {
    std::string list;
    for (int p = 0; p < kOnboardProfiles; ++p) {
        // Covers each slot from 1 up to, but not including, kGKeySlotEnd in every on-board
        // profile.
        for (KeySlot slot = 1; slot < kGKeySlotEnd; ++slot) {
            const KeyEntry& entry =
                working.entries[static_cast<std::size_t>(p * kKeyEntriesPerBlock + slot)];
            if (entry.kind != KIND_MACRO || entry.value != number) continue;
            list += (list.empty() ? "" : ", ") + std::string("profile ") + std::to_string(p) + " " +
                    slotName(lang, slot);
        }
    }
    return list;
}

CommandRunner defineMacros(CLI::App& command) {
    // With no subcommand the macros are listed. remove is the only subcommand.
    command.require_subcommand(0, 1);
    auto name = std::make_shared<std::string>();
    auto force = std::make_shared<bool>(false);
    CLI::App* remove = command.add_subcommand(
        "remove", "remove a macro; keys that play it go back to their default");
    remove->add_option("NAME", *name, "the macro's name")->required();
    remove->add_flag("--force", *force,
                     "write even when the keyboard's macros could not be read (they are replaced)");
    return [name, force, remove](CliContext& context) {
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        // The listing keeps no history entry: only a removal changes the keyboard.
        std::optional<KeyboardImage> image = readKeepingHistory(context, *link);
        if (!image) return kExitFailed;
        KeyboardProfile keyboard(context, *link, *force);
        if (!keyboard.read(std::move(image))) return kExitFailed;
        const auto locked = keyboard.working();
        WorkingProfile& working = *locked;
        const LanguageTables& lang = context.lang();

        if (!remove->parsed()) {
            // The listing fails rather than print a count of macros it could not read.
            if (locked.image().macros != AreaRead::Whole) return context.failure(kMacrosUnreadable);
            context.out << "macros: " << working.macros.size()
                        << " (shared by the three profiles)\n";
            for (const MacroRecord& macro : working.macros) {
                // usersOf scans every profile's entries for each macro, so one listed macro can
                // show keys from several profiles.
                const std::string users = usersOf(lang, working, macro.number);
                context.out << "  " << macro.number << " \"" << utf16ToUtf8(macro.name)
                            << "\": repeat " << int{macro.cycles} << ", " << macro.actions.size()
                            << " actions; used by " << (users.empty() ? "no key" : users) << '\n';
            }
            return kExitOk;
        }

        std::string problem;
        // Removal uses the same name matching as key's macro action, so an ambiguous name removes
        // nothing.
        const std::optional<std::size_t> m = findMacro(working.macros, *name, problem);
        if (!m) return context.failure(problem);
        const std::uint16_t number = working.macros[*m].number;
        // The users are collected before the macro is erased, for the final message.
        const std::string users = usersOf(lang, working, number);
        working.macros.erase(working.macros.begin() + static_cast<long>(*m));
        // As the editor's Apply: keys that played the macro go back to their default.
        std::vector<std::size_t> resetEntries;
        for (int p = 0; p < kOnboardProfiles; ++p) {
            for (KeySlot slot = 1; slot < kGKeySlotEnd; ++slot) {
                const auto index = static_cast<std::size_t>(p * kKeyEntriesPerBlock + slot);
                const KeyEntry& entry = working.entries[index];
                if (entry.kind != KIND_MACRO || entry.value != number) continue;
                // The reset indices are remembered so the read-back can check each one.
                resetEntries.push_back(index);
                storeKeyAssignment(working, index, KIND_DEFAULT, gKeyIdentityCode(slot), 0);
            }
        }
        // Nothing is reported if the write fails. The removal is checked only against a successful
        // write.
        if (!keyboard.write(true)) return kExitFailed;
        context.notifyRunningProgram();
        // Read back: the keyboard holds the remaining macros (it numbers them afresh in
        // order) and the keys that played the removed one do what they do by default.
        KeyboardProfile check(context, *link, false);
        if (!check.read() || check.working().image().macros != AreaRead::Whole) {
            return context.failure("written, but the macros could not be read back to check it");
        }
        const WorkingProfile& held = *check.working();
        // Macros are compared in position by actions and cycles only, not by number or name, since
        // the keyboard numbers them afresh.
        bool same = held.macros.size() == working.macros.size();
        for (std::size_t i = 0; same && i < held.macros.size(); ++i) {
            same = held.macros[i].actions == working.macros[i].actions &&
                   held.macros[i].cycles == working.macros[i].cycles;
        }
        // Each key that played the removed macro must read back as default.
        for (const std::size_t index : resetEntries) {
            same = same && held.entries[index].kind == KIND_DEFAULT;
        }
        if (!same) {
            return context.failure(
                "the keyboard reported the write done, but reading it back "
                "shows other macros or keys than were written");
        }
        context.out << "removed: \"" << *name << "\"";
        if (!users.empty()) context.out << "; back to default: " << users;
        context.out << '\n';
        return kExitOk;
    };
}

CommandRunner defineProfiles(CLI::App&) {
    return [](CliContext& context) {
        DeviceLink* link = context.openKeyboard();
        if (!link) return kExitFailed;
        KeyboardProfile keyboard(context, *link, false);
        if (!keyboard.read()) return kExitFailed;
        // The ", active" mark uses activeProfileIndex, read after the profile data.
        const int active = link->keyboard().activeProfileIndex.load();
        for (int p = 0; p < kOnboardProfiles; ++p) {
            std::ostringstream keys;
            // The keys are printed into a buffer first, so the header line can show their count
            // before them.
            const int count = printProfileKeys(keys, context.lang(), *keyboard.working(), p);
            context.out << "profile " << p << ' ' << windowProfileNote(p)
                        << (p == active ? ", active" : "") << ": " << count
                        << (count == 1 ? " key" : " keys") << " assigned\n"
                        << keys.str();
        }
        // The key maps are shown; the macros are not known, which is no count of 0.
        if (keyboard.working().image().macros != AreaRead::Whole)
            return context.failure(kMacrosUnreadable);
        context.out << "macros: " << keyboard.working()->macros.size()
                    << " (shared by the three profiles)\n";
        return kExitOk;
    };
}

// Registers key, macros and profiles, each by name, help text and defining function.
const CliRegistration key{
    {"key", "assign a key of the profile, in one transaction as the window's Apply", defineKey}};
const CliRegistration macros{{"macros", "list the keyboard's macros, or remove one", defineMacros}};
const CliRegistration profiles{
    {"profiles", "the three on-board profiles (0..2; the window's 1..3): assignments, active one",
     defineProfiles}};

}  // namespace

}  // namespace tessera::cli
