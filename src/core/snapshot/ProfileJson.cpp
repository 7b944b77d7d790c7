/*
 * Writes a WorkingProfile as a "tessera-profile" JSON document and reads one back, checking every
 * value. Key entries sit in blocks of kKeyEntriesPerBlock: blocks 0 to 2 are the on-board profiles
 * and block 3 holds the unused keys. The writer lists only entries that differ from an empty
 * profile's, and the reader starts each listed entry from the empty profile's entry at the same
 * index. Reading goes readProfile, readBlock and readKey for keys, and readMacro for macros, all
 * through JsonPlace so that refusals name their place. After all macros are read, readProfile
 * checks that each macro key of the on-board profiles plays a macro the file holds.
 */
#include "core/snapshot/ProfileJson.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNameCache.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/macros/MacroRecord.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/EntryNames.h"
#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/JsonPlace.h"

namespace tessera {

namespace {

using Json = nlohmann::ordered_json;

// Documents from version 1 up to this one are read; this version is the one written.
constexpr int kFormatVersion = 2;
// A media key's value must be below this, so 0 to 17.
constexpr int kMediaFunctions = 18;
// A function key's value must be below this, so 0 to 10.
constexpr int kFunctionKeys = 11;
// Block 3 holds the entries from 3 * kKeyEntriesPerBlock on, written as "unusedKeys".
constexpr int kUnusedBlock = 3;

// A kind's code is its index here: readKey turns a name back into that index, and kindCode must
// agree with it.
constexpr std::array<std::string_view, 9> kKindNames = {
    "default", "disabled", "key", "program", "macro", "stop-macro", "text", "media", "function"};

std::string_view kindName(std::uint16_t kind) {
    // Codes past the end of the table are written as "unknown", a name that readKey does not
    // accept.
    return kind < kKindNames.size() ? kKindNames[kind] : std::string_view("unknown");
}

// Lowercase, two digits per byte, high nibble first.
std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// What an empty profile holds at `index`: only the entries listed against it are written.
const WorkingProfile& emptyProfile() {
    // Built once on first use, which C++ makes thread-safe, and never destroyed, so the returned
    // reference stays valid for the whole program.
    static const auto* empty = new WorkingProfile();
    return *empty;
}

// The keys of block `block` whose entry is not the empty profile's.
Json keysOfBlock(const LanguageTables& lang, const WorkingProfile& profile, int block) {
    Json keys = Json::array();
    for (KeySlot slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
        // The entry index of a slot within its block: block 2, slot 5 is 2 * kKeyEntriesPerBlock +
        // 5.
        const std::size_t index = static_cast<std::size_t>(block * kKeyEntriesPerBlock + slot);
        const KeyEntry& entry = profile.entries[index];
        // Entries equal to the empty profile's entry at the same index are left out of the
        // document.
        if (entry == emptyProfile().entries[index]) continue;
        // "key" and "target" are for human readers. readKey ignores "key" and uses "target" only
        // for program and text keys.
        Json key = {{"slot", slot},
                    {"key", slotName(lang, slot)},
                    {"kind", kindName(entry.kind)},
                    {"kindCode", entry.kind},
                    {"value", entry.value},
                    {"aux", entry.aux},
                    {"target", targetOf(lang, profile, index)}};
        // mark and reserved appear only when non-zero; when they are absent, readKey keeps the
        // empty profile's values.
        if (entry.mark != 0) key["mark"] = entry.mark;
        if (entry.reserved != 0) key["reserved"] = entry.reserved;
        keys.push_back(std::move(key));
    }
    return keys;
}

// Every number of a profile is unsigned and fits 32 bits.
std::optional<std::uint32_t> unsignedAt(const JsonPlace& place, std::uint32_t low,
                                        std::uint32_t high, std::string& error) {
    // The ranges passed here never exceed 0xFFFFFFFF, so the narrowing after the check keeps the
    // value.
    const auto number = place.number(low, high, error);
    if (!number) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

// A key code that a key may be assigned to: a key of the table with a name.
bool assignableKey(std::uint32_t code) {
    // A code above 0xFFFF cannot be a KeyCode; below that, the key table must give the code a name
    // key.
    return code <= 0xFFFF && !keyInfoOf(static_cast<KeyCode>(code)).nameKey.empty();
}
// A key code a macro action may carry: an assignable key, a G key, or 0 (a key the keyboard
// knows no code for).
bool actionKey(std::uint32_t code) {
    // G key codes are allowed only in macro actions, never as a key's assignment.
    return code == kNoKey || assignableKey(code) ||
           (code >= kFirstGKeyCode && code <= kLastGKeyCode);
}

bool readKey(const JsonPlace& key, int block, std::set<std::uint32_t>& seen,
             WorkingProfile& profile, std::string& error) {
    if (!key.object(
            {"slot", "key", "kind", "kindCode", "value", "aux", "target", "mark", "reserved"},
            {"slot", "kind"}, error)) {
        return false;
    }
    // A slot must lie within the block and appear only once. seen covers one block's entries only,
    // so block 0 and block 1 may both list slot 5.
    const auto slot = unsignedAt(key["slot"], 0, kKeyEntriesPerBlock - 1, error);
    if (!slot) return false;
    if (!seen.insert(*slot).second) return key["slot"].fail("slot listed twice", error);
    const auto kindText = key["kind"].text(error);
    if (!kindText) return false;
    const auto named = std::find(kKindNames.begin(), kKindNames.end(), *kindText);
    if (named == kKindNames.end()) {
        return key["kind"].fail("\"" + *kindText +
                                    "\" is not a kind (default, disabled, key, "
                                    "program, macro, stop-macro, text, media, function)",
                                error);
    }
    // Kind "macro" is index 4, so a kindCode of 5 beside it is refused with "is 5 but kind "macro"
    // is 4".
    const auto kind = static_cast<std::uint16_t>(named - kKindNames.begin());
    if (key.has("kindCode")) {
        const auto code = unsignedAt(key["kindCode"], 0, 0xFFFF, error);
        if (!code) return false;
        if (*code != kind) {
            return key["kindCode"].fail("is " + std::to_string(*code) + " but kind \"" + *kindText +
                                            "\" is " + std::to_string(kind),
                                        error);
        }
    }

    // The entry starts from the empty profile's entry at this index, so fields the document leaves
    // out keep their defaults. value is reset to 0, so kinds that take no value carry 0.
    KeyEntry entry =
        emptyProfile().entries[static_cast<std::size_t>(block * kKeyEntriesPerBlock) + *slot];
    entry.kind = kind;
    entry.value = 0;
    if (key.has("aux")) {
        const auto aux = unsignedAt(key["aux"], 0, 0xFFFF, error);
        if (!aux) return false;
        entry.aux = static_cast<std::uint16_t>(*aux);
    }
    // Pointers into entry let one loop fill either 32-bit field from its JSON field.
    for (auto [field, target] : {std::pair{"mark", &entry.mark}, {"reserved", &entry.reserved}}) {
        if (!key.has(field)) continue;
        const auto number = unsignedAt(key[field], 0, 0xFFFFFFFF, error);
        if (!number) return false;
        *target = *number;
    }

    const std::size_t index = static_cast<std::size_t>(block * kKeyEntriesPerBlock) + *slot;
    // Program and text keys need a target and ignore any value.
    if (kind == KIND_PROGRAM || kind == KIND_TEXT) {
        // The text is the target; the value is its place in the file, found again on writing.
        if (!key.has("target")) return key.fail("the field \"target\" is missing", error);
        const auto text = key["target"].text(error);
        if (!text) return false;
        profile.setSlotText(index, utf8ToUtf16(*text));
    } else if (key.has("value")) {
        const JsonPlace value = key["value"];
        std::optional<std::uint32_t> number;
        // Each kind has its own range: a key must be a named key code, a macro a macro number, and
        // media and function keys their table indices. Other kinds accept any 32-bit value.
        switch (kind) {
            case KIND_KEY:
                number = unsignedAt(value, 0, 0xFFFF, error);
                if (number && !assignableKey(*number)) {
                    return value.fail(std::to_string(*number) + " is not the code of a key", error);
                }
                break;
            case KIND_MACRO:
                number = unsignedAt(value, kFirstMacroNumber, kLastMacroNumber, error);
                break;
            case KIND_MEDIA:
                number = unsignedAt(value, 0, kMediaFunctions - 1, error);
                break;
            case KIND_FUNCTION:
                number = unsignedAt(value, 0, kFunctionKeys - 1, error);
                break;
            default:
                number = unsignedAt(value, 0, 0xFFFFFFFF, error);
                break;
        }
        if (!number) return false;
        entry.value = *number;
    } else if (kind == KIND_KEY || kind == KIND_MACRO || kind == KIND_MEDIA ||
               kind == KIND_FUNCTION) {
        // These four kinds mean nothing without a value, so it is required; default, disabled and
        // stop-macro keys keep 0.
        return key.fail("the field \"value\" is missing", error);
    }
    // The entry is written only once every check has passed, so a refused key leaves
    // profile.entries at this index as it was.
    profile.entries[index] = entry;
    return true;
}

bool readBlock(const JsonPlace& keys, int block, WorkingProfile& profile, std::string& error) {
    // More entries than slots are refused here; duplicate slots are caught by readKey.
    if (!keys.arrayOfAtMost(kKeyEntriesPerBlock, error)) return false;
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < keys.value().size(); ++i) {
        if (!readKey(keys[i], block, seen, profile, error)) return false;
    }
    return true;
}

bool readMacro(const JsonPlace& macro, std::set<std::uint32_t>& numbers, MacroRecord& record,
               std::string& error) {
    // number, name and actions are required; cycles, playMode and isNew keep the record's defaults
    // when left out.
    if (!macro.object({"number", "name", "cycles", "playMode", "isNew", "actions"},
                      {"number", "name", "actions"}, error)) {
        return false;
    }
    const auto number = unsignedAt(macro["number"], kFirstMacroNumber, kLastMacroNumber, error);
    if (!number) return false;
    // Macro numbers must be unique across the file. numbers collects them for readProfile's later
    // check of macro keys.
    if (!numbers.insert(*number).second) {
        return macro["number"].fail("another macro has number " + std::to_string(*number), error);
    }
    record.number = static_cast<std::uint16_t>(*number);
    const auto name = macro["name"].text(error);
    if (!name) return false;
    record.name = utf8ToUtf16(*name);
    // The limit is checked on the converted name, so the length is counted in its converted units,
    // not in UTF-8 bytes.
    if (record.name.size() > kMaxMacroNameChars) {
        return macro["name"].fail("is " + std::to_string(record.name.size()) +
                                      " characters long; at most " +
                                      std::to_string(kMaxMacroNameChars) + " are allowed",
                                  error);
    }
    const std::pair<const char*, std::pair<std::uint32_t, std::uint32_t>> ranges[] = {
        {"cycles", {kMinMacroCycles, kMaxMacroCycles}},
        {"playMode", {kPlayOnce, kPlayUntilPressedAgain}},
        {"isNew", {0, 1}}};
    for (const auto& [field, range] : ranges) {
        if (!macro.has(field)) continue;
        const auto value = unsignedAt(macro[field], range.first, range.second, error);
        if (!value) return false;
        // The field name picks which member receives the checked value.
        if (field == std::string_view("cycles")) record.cycles = static_cast<std::uint8_t>(*value);
        if (field == std::string_view("playMode"))
            record.playMode = static_cast<std::uint16_t>(*value);
        if (field == std::string_view("isNew")) record.isNew = static_cast<std::uint16_t>(*value);
    }
    const JsonPlace actions = macro["actions"];
    if (!actions.arrayOfAtMost(kMaxMacroActions, error)) return false;
    for (std::size_t i = 0; i < actions.value().size(); ++i) {
        const JsonPlace action = actions[i];
        if (!action.object({"keyCode", "key", "action", "delayMs"}, {"keyCode", "action"}, error)) {
            return false;
        }
        MacroAction step;
        // keyCode may be 0 (kNoKey), a named key or a G key; anything else is refused just below.
        const auto code = unsignedAt(action["keyCode"], 0, 0xFFFF, error);
        if (!code) return false;
        if (!actionKey(*code)) {
            return action["keyCode"].fail(std::to_string(*code) + " is not the code of a key",
                                          error);
        }
        step.key = static_cast<KeyCode>(*code);
        const auto what = action["action"].text(error);
        if (!what) return false;
        if (*what != "press" && *what != "release") {
            return action["action"].fail("must be \"press\" or \"release\"", error);
        }
        // Only "press" and "release" reach this line, and release is stored as 1.
        step.isRelease = *what == "release" ? 1 : 0;
        if (action.has("delayMs")) {
            const auto delay = unsignedAt(action["delayMs"], 0, kMaxMacroDelayMs, error);
            if (!delay) return false;
            // The keyboard counts in tens of milliseconds: anything else would play shorter.
            if (*delay % 10 != 0) {
                return action["delayMs"].fail("is " + std::to_string(*delay) +
                                                  "; delays are whole tens of milliseconds (" +
                                                  std::to_string(*delay) + " would play as " +
                                                  std::to_string(*delay / 10 * 10) + ")",
                                              error);
            }
            // The delay is stored in milliseconds as given. An action without delayMs keeps
            // whatever delay the MacroAction starts with.
            step.delay = *delay;
        }
        record.actions.push_back(step);
    }
    return true;
}

bool readProfile(const Json& document, const std::string& place, WorkingProfile& profile,
                 std::string& error) {
    const JsonPlace top(document, place);
    if (!top.object({"format", "formatVersion", "file", "keyTableHeader", "profiles", "unusedKeys",
                     "macros"},
                    {"format", "formatVersion", "profiles", "macros"}, error)) {
        return false;
    }
    const auto format = top["format"].text(error);
    if (!format) return false;
    // Checked after the field set, so a document of another kind is refused here by its format.
    if (*format != "tessera-profile") {
        return top["format"].fail("must be \"tessera-profile\"", error);
    }
    // Versions 1 to kFormatVersion are read, and a later version is refused.
    if (!unsignedAt(top["formatVersion"], 1, kFormatVersion, error)) return false;
    // file is descriptive, so only its type is checked.
    if (top.has("file") && !top["file"].text(error)) return false;

    // The profile is cleared only after the header checks pass, so a refusal up to here leaves it
    // untouched; a later refusal leaves it partly filled.
    profile.clear();
    if (top.has("keyTableHeader")) {
        const auto hex = top["keyTableHeader"].text(error);
        if (!hex) return false;
        // Exactly two hex digits per byte are required, in either case, so the stoul calls below
        // cannot fail.
        if (hex->size() != 2 * kKeyTableHeaderBytes ||
            hex->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return top["keyTableHeader"].fail(
                "must be " + std::to_string(kKeyTableHeaderBytes) + " bytes in hexadecimal", error);
        }
        for (std::size_t i = 0; i < kKeyTableHeaderBytes; ++i) {
            // Digit pair i is byte i: "0aff" gives 0x0a, then 0xff.
            profile.keyTableHeader[i] =
                static_cast<std::uint8_t>(std::stoul(hex->substr(2 * i, 2), nullptr, 16));
        }
    }

    const JsonPlace profiles = top["profiles"];
    // arrayOfAtMost reports too many items and the next test reports too few, each with its own
    // message.
    if (!profiles.arrayOfAtMost(kOnboardProfiles, error)) return false;
    if (profiles.value().size() != kOnboardProfiles) {
        return profiles.fail("must hold the three on-board profiles 0, 1, 2", error);
    }
    for (std::size_t p = 0; p < kOnboardProfiles; ++p) {
        const JsonPlace one = profiles[p];
        if (!one.object({"profile", "keys"}, {"profile", "keys"}, error)) return false;
        // Entry p must say "profile": p, so the profiles come in order.
        if (!unsignedAt(one["profile"], static_cast<std::uint32_t>(p),
                        static_cast<std::uint32_t>(p), error)) {
            return false;
        }
        // Profile p fills block p.
        if (!readBlock(one["keys"], static_cast<int>(p), profile, error)) return false;
    }
    // unusedKeys is optional and fills block 3.
    if (top.has("unusedKeys") && !readBlock(top["unusedKeys"], kUnusedBlock, profile, error)) {
        return false;
    }

    const JsonPlace macros = top["macros"];
    // At most kMaxMacros macros are accepted; each is read into a fresh record and then appended.
    if (!macros.arrayOfAtMost(kMaxMacros, error)) return false;
    std::set<std::uint32_t> numbers;
    for (std::size_t m = 0; m < macros.value().size(); ++m) {
        MacroRecord record;
        if (!readMacro(macros[m], numbers, record, error)) return false;
        profile.macros.push_back(std::move(record));
    }
    // A key playing a macro that is not there would play the first one.
    for (std::size_t p = 0; p < kOnboardProfiles; ++p) {
        // Only the on-board profiles' keys are checked here, not unusedKeys.
        const JsonPlace keys = profiles[p]["keys"];
        for (std::size_t i = 0; i < keys.value().size(); ++i) {
            const JsonPlace key = keys[i];
            // readKey has already required a value in macro range for these keys, so at() and
            // get() cannot fail here.
            if (key.value().at("kind") != "macro") continue;
            const auto number = key.value().at("value").get<std::uint32_t>();
            if (!numbers.contains(number)) {
                return key["value"].fail(
                    "plays macro " + std::to_string(number) + ", which the file does not hold",
                    error);
            }
        }
    }
    return true;
}

}  // namespace

Json profileToJson(const LanguageTables& lang, const WorkingProfile& profile,
                   const std::string& filePath) {
    Json document = {
        {"format", "tessera-profile"}, {"formatVersion", kFormatVersion}, {"file", filePath}};
    // The key table header is written only when it differs from KeyTableHeader.
    if (profile.keyTableHeader != KeyTableHeader) {
        document["keyTableHeader"] = hexBytes(profile.keyTableHeader);
    }
    Json profiles = Json::array();
    for (int p = 0; p < kOnboardProfiles; ++p) {
        profiles.push_back({{"profile", p}, {"keys", keysOfBlock(lang, profile, p)}});
    }
    document["profiles"] = std::move(profiles);
    Json unused = keysOfBlock(lang, profile, kUnusedBlock);
    // unusedKeys is left out when every entry of block 3 matches the empty profile.
    if (!unused.empty()) document["unusedKeys"] = std::move(unused);

    // The cache turns each action's key code into its display name, a field that readMacro
    // ignores.
    KeyNameCache nameOf(lang);
    Json macros = Json::array();
    for (const MacroRecord& macro : profile.macros) {
        Json actions = Json::array();
        for (const MacroAction& action : macro.actions) {
            actions.push_back({{"keyCode", action.key},
                               {"key", nameOf(action.key)},
                               {"action", action.isRelease == 1 ? "release" : "press"},
                               {"delayMs", action.delay}});
        }
        Json record = {{"number", macro.number},
                       {"name", utf16ToUtf8(macro.name)},
                       {"cycles", macro.cycles},
                       {"playMode", macro.playMode}};
        // isNew appears only when non-zero; readMacro then keeps the record's default.
        if (macro.isNew != 0) record["isNew"] = macro.isNew;
        record["actions"] = std::move(actions);
        macros.push_back(std::move(record));
    }
    document["macros"] = std::move(macros);
    return document;
}

bool profileFromJson(std::string_view text, WorkingProfile& profile, std::string& error) {
    return readJsonText(
        text,
        [&profile](const Json& document, std::string& problem) {
            // An empty place makes refusals start at "/" when the fault is at the top, and
            // "/macros/3/name: ..." below it.
            return readProfile(document, "", profile, problem);
        },
        error);
}

bool profileFromJson(const nlohmann::ordered_json& document, const std::string& place,
                     WorkingProfile& profile, std::string& error) {
    try {
        // readProfile runs on a document the caller has already parsed. Library exceptions, such
        // as at() on an absent field, are therefore caught here and reported at `place`.
        return readProfile(document, place, profile, error);
    } catch (const Json::exception& e) {
        return JsonPlace(document, place).fail(e.what(), error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
}

}  // namespace tessera
