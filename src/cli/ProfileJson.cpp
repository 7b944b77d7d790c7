/*
 * Converts a WorkingProfile to and from a JSON document of format "tessera-profile". Writing lists
 * the three on-board key blocks, the unused block when it has entries, and every macro; a key
 * entry appears only when it differs from the same entry of a freshly built empty profile. Reading
 * parses the text and walks it through Reader, which carries a slash-separated path so that each
 * error names its place. Every field, range and cross-reference is checked, and each key starts
 * from the empty profile's entry, so omitted fields keep that entry's values. profileFromJson
 * turns library exceptions into an error string, so callers see only a bool and a message.
 */
#include "cli/ProfileJson.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "cli/KeyNameCache.h"
#include "cli/ProfileReport.h"
#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/macros/MacroRecord.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera::cli {

namespace {

using Json = nlohmann::ordered_json;

// Writing always stamps 2, while reading accepts any version from 1 to 2.
constexpr int kFormatVersion = 2;
// These bound key values on reading: media 0..17 and function 0..10. Block 3 is the one after the
// on-board profiles 0..2.
constexpr int kMediaFunctions = 18;
constexpr int kFunctionKeys = 11;
constexpr int kUnusedBlock = 3;

// A kind's code is its index in this list. For example, "macro" is 4: reading maps the name to the
// index, and writing maps the index back to the name.
constexpr std::array<std::string_view, 9> kKindNames = {
    "default", "disabled", "key", "program", "macro", "stop-macro", "text", "media", "function"};

std::string_view kindName(std::uint16_t kind) {
    // Any kind of 9 or more is written as "unknown", alongside its kindCode.
    return kind < kKindNames.size() ? kKindNames[kind] : std::string_view("unknown");
}

// Each byte becomes its high nibble, then its low nibble, in lowercase: {0x3A, 0x05} gives "3a05".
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
    // The empty profile is built once, on the first call, and never freed, so the returned
    // reference stays valid for the rest of the program.
    static const auto* empty = new WorkingProfile();
    return *empty;
}

// The keys of block `block` whose entry is not the empty profile's.
Json keysOfBlock(const LanguageTables& lang, const WorkingProfile& profile, int block) {
    Json keys = Json::array();
    for (KeySlot slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
        // Entries are stored block after block. For example, block 1, slot 5 is index
        // kKeyEntriesPerBlock + 5.
        const std::size_t index = static_cast<std::size_t>(block * kKeyEntriesPerBlock + slot);
        const KeyEntry& entry = profile.entries[index];
        // An unchanged entry is skipped, so a block equal to the empty profile's gives [].
        if (entry == emptyProfile().entries[index]) continue;
        Json key = {{"slot", slot},
                    {"key", slotName(lang, slot)},
                    {"kind", kindName(entry.kind)},
                    {"kindCode", entry.kind},
                    {"value", entry.value},
                    {"aux", entry.aux},
                    {"target", targetOf(lang, profile, index)}};
        // mark and reserved are written only when non-zero; on reading, an absent field keeps the
        // empty profile's value.
        if (entry.mark != 0) key["mark"] = entry.mark;
        if (entry.reserved != 0) key["reserved"] = entry.reserved;
        keys.push_back(std::move(key));
    }
    return keys;
}

// Reading: every value is taken through a Reader that knows its place in the document, so
// that an error names it ("/macros/3/name").
class Reader {
  public:
    // Only a reference to the JSON value is kept, so a Reader must not outlive the parsed
    // document. The root's path is "", which fail prints as "/".
    Reader(const Json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const Json& value() const { return value_; }
    const std::string& path() const { return path_; }
    // at throws a library exception when the field or item is absent or the value has the wrong
    // type; profileFromJson catches it.
    Reader at(std::string_view field) const {
        return Reader(value_.at(std::string(field)), path_ + "/" + std::string(field));
    }
    Reader at(std::size_t item) const {
        return Reader(value_.at(item), path_ + "/" + std::to_string(item));
    }
    bool has(std::string_view field) const { return value_.contains(std::string(field)); }

    // An object whose fields are all among `known`, with every field of `required`.
    bool object(std::initializer_list<std::string_view> known,
                std::initializer_list<std::string_view> required, std::string& error) const {
        // Unknown fields are checked before required ones, and only the first problem found is
        // reported.
        if (!value_.is_object()) return fail("must be an object", error);
        for (const auto& item : value_.items()) {
            if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
                error = path_ + ": unknown field \"" + item.key() + "\"";
                return false;
            }
        }
        for (std::string_view field : required) {
            if (!has(field)) {
                error = path_ + ": the field \"" + std::string(field) + "\" is missing";
                return false;
            }
        }
        return true;
    }
    // Only the upper bound is checked here; callers that need an exact count, such as profiles,
    // check it themselves.
    bool array(std::size_t maxItems, std::string& error) const {
        if (!value_.is_array()) return fail("must be an array", error);
        if (value_.size() > maxItems) {
            return fail("holds " + std::to_string(value_.size()) + " items; at most " +
                            std::to_string(maxItems) + " are allowed",
                        error);
        }
        return true;
    }
    // A whole number within [low, high].
    std::optional<std::uint32_t> number(std::uint32_t low, std::uint32_t high,
                                        std::string& error) const {
        // Booleans and floating-point values such as 3.0 are rejected here, since neither counts
        // as an integer.
        if (!value_.is_number_integer()) {
            fail("must be a whole number", error);
            return std::nullopt;
        }
        // The library stores a non-negative integer as unsigned, so a signed integer here is
        // negative. For example, -1 against 0..65535 gives "is -1; it must be 0..65535".
        const bool negative = !value_.is_number_unsigned();
        if (negative || value_.get<std::uint64_t>() < low || value_.get<std::uint64_t>() > high) {
            fail("is " + value_.dump() + "; it must be " + std::to_string(low) + ".." +
                     std::to_string(high),
                 error);
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(value_.get<std::uint64_t>());
    }
    std::optional<std::string> text(std::string& error) const {
        if (!value_.is_string()) {
            fail("must be a text", error);
            return std::nullopt;
        }
        return value_.get<std::string>();
    }
    // fail always returns false, so a caller can write return fail(...) directly.
    bool fail(const std::string& message, std::string& error) const {
        error = (path_.empty() ? std::string("/") : path_) + ": " + message;
        return false;
    }

  private:
    const Json& value_;
    std::string path_;
};

// A key code that a key may be assigned to: a key of the table with a name.
bool assignableKey(std::uint32_t code) {
    // The code must fit in 16 bits and have a non-empty name key in the key table.
    return code <= 0xFFFF && !keyInfoOf(static_cast<KeyCode>(code)).nameKey.empty();
}
// A key code a macro action may carry: an assignable key, a G key, or 0 (a key the keyboard
// knows no code for).
bool actionKey(std::uint32_t code) {
    return code == kNoKey || assignableKey(code) ||
           (code >= kFirstGKeyCode && code <= kLastGKeyCode);
}

bool readKey(const Reader& key, int block, std::set<std::uint32_t>& seen, WorkingProfile& profile,
             std::string& error) {
    // Only slot and kind are required; the other known fields are optional, and any other field is
    // rejected.
    if (!key.object(
            {"slot", "key", "kind", "kindCode", "value", "aux", "target", "mark", "reserved"},
            {"slot", "kind"}, error)) {
        return false;
    }
    const auto slot = key.at("slot").number(0, kKeyEntriesPerBlock - 1, error);
    if (!slot) return false;
    // insert reports false for a slot already read in this block, so the second listing is
    // refused.
    if (!seen.insert(*slot).second) return key.at("slot").fail("slot listed twice", error);
    const auto kindText = key.at("kind").text(error);
    if (!kindText) return false;
    const auto named = std::find(kKindNames.begin(), kKindNames.end(), *kindText);
    if (named == kKindNames.end()) {
        return key.at("kind").fail("\"" + *kindText +
                                       "\" is not a kind (default, disabled, key, "
                                       "program, macro, stop-macro, text, media, function)",
                                   error);
    }
    const auto kind = static_cast<std::uint16_t>(named - kKindNames.begin());
    // kindCode is optional, but when it is present it must equal the index of the kind's name.
    if (key.has("kindCode")) {
        const auto code = key.at("kindCode").number(0, 0xFFFF, error);
        if (!code) return false;
        if (*code != kind) {
            return key.at("kindCode")
                .fail("is " + std::to_string(*code) + " but kind \"" + *kindText + "\" is " +
                          std::to_string(kind),
                      error);
        }
    }

    // The entry starts from the empty profile's entry at the same index, so aux, mark and reserved
    // keep those defaults unless given. value is reset to 0 below.
    KeyEntry entry =
        emptyProfile().entries[static_cast<std::size_t>(block * kKeyEntriesPerBlock) + *slot];
    entry.kind = kind;
    entry.value = 0;
    if (key.has("aux")) {
        const auto aux = key.at("aux").number(0, 0xFFFF, error);
        if (!aux) return false;
        entry.aux = static_cast<std::uint16_t>(*aux);
    }
    // mark and reserved may take any 32-bit value.
    for (auto [field, target] : {std::pair{"mark", &entry.mark}, {"reserved", &entry.reserved}}) {
        if (!key.has(field)) continue;
        const auto number = key.at(field).number(0, 0xFFFFFFFF, error);
        if (!number) return false;
        *target = *number;
    }

    const std::size_t index = static_cast<std::size_t>(block * kKeyEntriesPerBlock) + *slot;
    // For program and text kinds, value is ignored and stays 0; a missing target is an error.
    if (kind == KIND_PROGRAM || kind == KIND_TEXT) {
        // The text is the target; the value is its place in the file, found again on writing.
        if (!key.has("target")) return key.fail("the field \"target\" is missing", error);
        const auto text = key.at("target").text(error);
        if (!text) return false;
        profile.setSlotText(index, utf8ToUtf16(*text));
    } else if (key.has("value")) {
        const Reader value = key.at("value");
        std::optional<std::uint32_t> number;
        // The allowed range depends on the kind; every other kind accepts any 32-bit value.
        switch (kind) {
            case KIND_KEY:
                number = value.number(0, 0xFFFF, error);
                if (number && !assignableKey(*number)) {
                    return value.fail(std::to_string(*number) + " is not the code of a key", error);
                }
                break;
            case KIND_MACRO:
                number = value.number(kFirstMacroNumber, kLastMacroNumber, error);
                break;
            case KIND_MEDIA:
                number = value.number(0, kMediaFunctions - 1, error);
                break;
            case KIND_FUNCTION:
                number = value.number(0, kFunctionKeys - 1, error);
                break;
            default:
                number = value.number(0, 0xFFFFFFFF, error);
                break;
        }
        if (!number) return false;
        entry.value = *number;
    } else if (kind == KIND_KEY || kind == KIND_MACRO || kind == KIND_MEDIA ||
               kind == KIND_FUNCTION) {
        return key.fail("the field \"value\" is missing", error);
    }
    // The entry is stored only after every check passes. A failing key leaves its own entry
    // untouched, but keys read earlier stay written.
    profile.entries[index] = entry;
    return true;
}

bool readBlock(const Reader& keys, int block, WorkingProfile& profile, std::string& error) {
    // At most kKeyEntriesPerBlock keys are allowed, and each slot may appear only once. seen is
    // local, so the same slot may appear in different blocks.
    if (!keys.array(kKeyEntriesPerBlock, error)) return false;
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < keys.value().size(); ++i) {
        if (!readKey(keys.at(i), block, seen, profile, error)) return false;
    }
    return true;
}

bool readMacro(const Reader& macro, std::set<std::uint32_t>& numbers, MacroRecord& record,
               std::string& error) {
    // number, name and actions are required; cycles, playMode and isNew are optional.
    if (!macro.object({"number", "name", "cycles", "playMode", "isNew", "actions"},
                      {"number", "name", "actions"}, error)) {
        return false;
    }
    const auto number = macro.at("number").number(kFirstMacroNumber, kLastMacroNumber, error);
    if (!number) return false;
    // numbers is shared across all macros of the document, so each macro number may be used only
    // once.
    if (!numbers.insert(*number).second) {
        return macro.at("number").fail("another macro has number " + std::to_string(*number),
                                       error);
    }
    record.number = static_cast<std::uint16_t>(*number);
    const auto name = macro.at("name").text(error);
    if (!name) return false;
    record.name = utf8ToUtf16(*name);
    // The length is counted in UTF-16 code units, after conversion.
    if (record.name.size() > kMaxMacroNameChars) {
        return macro.at("name").fail("is " + std::to_string(record.name.size()) +
                                         " characters long; at most " +
                                         std::to_string(kMaxMacroNameChars) + " are allowed",
                                     error);
    }
    // Each optional field has its own allowed range; an absent field keeps the MacroRecord
    // default.
    const std::pair<const char*, std::pair<std::uint32_t, std::uint32_t>> ranges[] = {
        {"cycles", {kMinMacroCycles, kMaxMacroCycles}},
        {"playMode", {kPlayOnce, kPlayUntilPressedAgain}},
        {"isNew", {0, 1}}};
    for (const auto& [field, range] : ranges) {
        if (!macro.has(field)) continue;
        const auto value = macro.at(field).number(range.first, range.second, error);
        if (!value) return false;
        if (field == std::string_view("cycles")) record.cycles = static_cast<std::uint8_t>(*value);
        if (field == std::string_view("playMode"))
            record.playMode = static_cast<std::uint16_t>(*value);
        if (field == std::string_view("isNew")) record.isNew = static_cast<std::uint16_t>(*value);
    }
    const Reader actions = macro.at("actions");
    if (!actions.array(kMaxMacroActions, error)) return false;
    for (std::size_t i = 0; i < actions.value().size(); ++i) {
        const Reader action = actions.at(i);
        if (!action.object({"keyCode", "key", "action", "delayMs"}, {"keyCode", "action"}, error)) {
            return false;
        }
        MacroAction step;
        // keyCode must fit 16 bits and then pass actionKey.
        const auto code = action.at("keyCode").number(0, 0xFFFF, error);
        if (!code) return false;
        if (!actionKey(*code)) {
            return action.at("keyCode").fail(std::to_string(*code) + " is not the code of a key",
                                             error);
        }
        step.key = static_cast<KeyCode>(*code);
        const auto what = action.at("action").text(error);
        if (!what) return false;
        if (*what != "press" && *what != "release") {
            return action.at("action").fail("must be \"press\" or \"release\"", error);
        }
        // Only "press" and "release" are accepted; anything else has already failed above.
        step.isRelease = *what == "release" ? 1 : 0;
        if (action.has("delayMs")) {
            const auto delay = action.at("delayMs").number(0, kMaxMacroDelayMs, error);
            if (!delay) return false;
            // The keyboard counts in tens of milliseconds: anything else would play shorter.
            if (*delay % 10 != 0) {
                return action.at("delayMs").fail("is " + std::to_string(*delay) +
                                                     "; delays are whole tens of milliseconds (" +
                                                     std::to_string(*delay) + " would play as " +
                                                     std::to_string(*delay / 10 * 10) + ")",
                                                 error);
            }
            step.delay = *delay;
        }
        record.actions.push_back(step);
    }
    return true;
}

// The document is read in order: header, key table header, profiles, unused keys, macros, and then
// the macro references.
bool readProfile(const Json& document, WorkingProfile& profile, std::string& error) {
    const Reader top(document, "");
    if (!top.object({"format", "formatVersion", "file", "keyTableHeader", "profiles", "unusedKeys",
                     "macros"},
                    {"format", "formatVersion", "profiles", "macros"}, error)) {
        return false;
    }
    const auto format = top.at("format").text(error);
    if (!format) return false;
    if (*format != "tessera-profile") {
        return top.at("format").fail("must be \"tessera-profile\"", error);
    }
    // The version is only range-checked; versions 1 and 2 are read the same way.
    if (!top.at("formatVersion").number(1, kFormatVersion, error)) return false;
    if (top.has("file") && !top.at("file").text(error)) return false;

    // The profile is cleared only after the header checks pass. A later failure leaves it partly
    // filled, and import then writes nothing.
    profile.clear();
    if (top.has("keyTableHeader")) {
        const auto hex = top.at("keyTableHeader").text(error);
        if (!hex) return false;
        // Exactly two hex digits per byte are required; both letter cases are accepted.
        if (hex->size() != 2 * kKeyTableHeaderBytes ||
            hex->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return top.at("keyTableHeader")
                .fail("must be " + std::to_string(kKeyTableHeaderBytes) + " bytes in hexadecimal",
                      error);
        }
        for (std::size_t i = 0; i < kKeyTableHeaderBytes; ++i) {
            // Byte i comes from characters 2i and 2i+1.
            profile.keyTableHeader[i] =
                static_cast<std::uint8_t>(std::stoul(hex->substr(2 * i, 2), nullptr, 16));
        }
    }

    const Reader profiles = top.at("profiles");
    if (!profiles.array(kOnboardProfiles, error)) return false;
    // The array limit together with this size check requires exactly kOnboardProfiles entries.
    if (profiles.value().size() != kOnboardProfiles) {
        return profiles.fail("must hold the three on-board profiles 0, 1, 2", error);
    }
    for (std::size_t p = 0; p < kOnboardProfiles; ++p) {
        const Reader one = profiles.at(p);
        if (!one.object({"profile", "keys"}, {"profile", "keys"}, error)) return false;
        // With low equal to high, each profile field must equal its position: 0, then 1, then 2.
        if (!one.at("profile").number(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(p),
                                      error)) {
            return false;
        }
        if (!readBlock(one.at("keys"), static_cast<int>(p), profile, error)) return false;
    }
    // unusedKeys is optional and fills block 3.
    if (top.has("unusedKeys") && !readBlock(top.at("unusedKeys"), kUnusedBlock, profile, error)) {
        return false;
    }

    // Macros are read after the key blocks, so key references can only be checked once all macro
    // numbers are known.
    const Reader macros = top.at("macros");
    if (!macros.array(kMaxMacros, error)) return false;
    std::set<std::uint32_t> numbers;
    for (std::size_t m = 0; m < macros.value().size(); ++m) {
        MacroRecord record;
        if (!readMacro(macros.at(m), numbers, record, error)) return false;
        profile.macros.push_back(std::move(record));
    }
    // A key playing a macro that is not there would play the first one.
    for (std::size_t p = 0; p < kOnboardProfiles; ++p) {
        const Reader keys = profiles.at(p).at("keys");
        for (std::size_t i = 0; i < keys.value().size(); ++i) {
            const Reader key = keys.at(i);
            // The value is known to be present and within range here, because readKey requires a
            // value for the macro kind. Only the three on-board blocks are checked.
            if (key.value().at("kind") != "macro") continue;
            const auto number = key.value().at("value").get<std::uint32_t>();
            if (!numbers.contains(number)) {
                return key.at("value").fail(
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
    // file is set to the path the caller passes; reading accepts it as text and otherwise ignores
    // it.
    Json document = {
        {"format", "tessera-profile"}, {"formatVersion", kFormatVersion}, {"file", filePath}};
    // The header is written only when it differs from the standard KeyTableHeader; reading keeps
    // the cleared profile's header when it is absent.
    if (profile.keyTableHeader != KeyTableHeader) {
        document["keyTableHeader"] = hexBytes(profile.keyTableHeader);
    }
    Json profiles = Json::array();
    for (int p = 0; p < kOnboardProfiles; ++p) {
        profiles.push_back({{"profile", p}, {"keys", keysOfBlock(lang, profile, p)}});
    }
    document["profiles"] = std::move(profiles);
    Json unused = keysOfBlock(lang, profile, kUnusedBlock);
    if (!unused.empty()) document["unusedKeys"] = std::move(unused);

    // The cache maps each action's key code to its display name in the current language.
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
        // cycles and playMode are always written, isNew only when it is non-zero, and actions come
        // last.
        if (macro.isNew != 0) record["isNew"] = macro.isNew;
        record["actions"] = std::move(actions);
        macros.push_back(std::move(record));
    }
    document["macros"] = std::move(macros);
    return document;
}

bool profileFromJson(const std::string& text, WorkingProfile& profile, std::string& error) {
    try {
        // Parse errors and the exceptions thrown by Reader::at both arrive as Json::exception.
        return readProfile(Json::parse(text), profile, error);
    } catch (const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ..." without
        // the library's tag.
        const std::string what = e.what();
        // Everything up to and including "] " is cut off; when that marker is absent, the message
        // is kept whole.
        const std::size_t tagEnd = what.find("] ");
        error = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
        return false;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
}

}  // namespace tessera::cli
