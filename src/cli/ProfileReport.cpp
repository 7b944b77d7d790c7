/*
 * Turns a working profile into readable text. describeEntry maps one key entry's kind to a phrase
 * and takes the named target from targetOf. printProfileKeys walks the slots of one on-board
 * profile block and prints only the entries that are not the default. printProfileText repeats
 * that for each on-board profile, then lists the macros with each action's key, press or release,
 * and delay. One KeyNameCache names the keys of all macro actions in a run.
 */
#include "cli/ProfileReport.h"

#include <ostream>
#include <string_view>

#include "cli/CliCommand.h"
#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNameCache.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera::cli {

namespace {

// Adds plain double quotes around the text, so names that contain spaces read as one item.
std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

std::string describeEntry(const LanguageTables& lang, const WorkingProfile& profile,
                          std::size_t index) {
    const KeyEntry& entry = profile.entries[index];
    // The target is worked out before the kind is known, so it is computed even for kinds that
    // never print it, such as disabled.
    const std::string target = targetOf(lang, profile, index);
    switch (entry.kind) {
        case KIND_DISABLED:
            return "disabled";
        case KIND_STOP_MACRO:
            return "stop the playing macro";
        case KIND_KEY:
            return "key " + target;
        case KIND_MACRO:
            // For a macro, the entry's value is printed as the macro's number, followed by its
            // quoted target.
            return "macro " + std::to_string(entry.value) + " " + quoted(target);
        case KIND_MEDIA:
            return "media " + target;
        case KIND_FUNCTION:
            return "keyboard function " + quoted(target);
        case KIND_PROGRAM:
            return "launch program " + quoted(target);
        case KIND_TEXT:
            return "type text " + quoted(target);
        // Any kind not listed above prints its raw kind and value, so an entry this code does not
        // know still shows up.
        default:
            return "unknown kind " + std::to_string(entry.kind) + " with value " +
                   std::to_string(entry.value);
    }
}

namespace {

// Slots 1..273 of block p whose entry is not the default.
template <typename Visit>
void forEachAssignedKey(const WorkingProfile& profile, int p, Visit visit) {
    for (KeySlot slot = 1; slot < kGKeySlotEnd; ++slot) {
        // Each on-board profile owns a block of kKeyEntriesPerBlock entries, so block 1 with slot
        // 5 maps to index kKeyEntriesPerBlock + 5.
        const std::size_t index = static_cast<std::size_t>(p * kKeyEntriesPerBlock + slot);
        if (profile.entries[index].kind != KIND_DEFAULT) visit(slot, index);
    }
}

}  // namespace

int printProfileKeys(std::ostream& out, const LanguageTables& lang, const WorkingProfile& profile,
                     int p) {
    int count = 0;
    forEachAssignedKey(profile, p, [&](KeySlot slot, std::size_t index) {
        out << "  " << slotName(lang, slot) << ": " << describeEntry(lang, profile, index) << '\n';
        ++count;
    });
    // The returned count stays 0, and this line keeps the profile's heading from standing empty.
    if (count == 0) out << "  (every key does its default)\n";
    return count;
}

void printProfileText(std::ostream& out, const LanguageTables& lang,
                      const WorkingProfile& profile) {
    for (int p = 0; p < kOnboardProfiles; ++p) {
        out << "profile " << p << " " << windowProfileNote(p) << ":\n";
        printProfileKeys(out, lang, profile, p);
    }
    out << "macros:";
    if (profile.macros.empty()) out << " none";
    out << '\n';
    KeyNameCache nameOf(lang);
    for (const MacroRecord& macro : profile.macros) {
        // Wrapping the count in int{} makes it print as a number even if its field is a
        // character-sized type.
        out << "  " << macro.number << ' ' << quoted(utf16ToUtf8(macro.name)) << ": repeat "
            << int{macro.cycles} << ", " << macro.actions.size() << " actions\n";
        for (const MacroAction& action : macro.actions) {
            out << "    " << nameOf(action.key) << ' '
                << (action.isRelease == 1 ? "release" : "press") << ", then wait " << action.delay
                << " ms\n";
        }
    }
}

}  // namespace tessera::cli
