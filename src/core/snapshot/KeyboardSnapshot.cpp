/*
 * Turns a KeyboardSnapshot into its JSON document and reads one back, checking every value on the
 * way in. Writing goes through snapshotToJson, which calls recordToJson for each lighting record
 * and names colour slots through SlotNames. Reading goes snapshotFromText, readJsonText,
 * readSnapshot, then profileFromJson for the key maps, and readRecord and readUserModes (with
 * readMode) for each profile. kRecordFields drives both directions for the record's named bytes,
 * and otherRecordBytes gives the rest, so writer and reader agree on byte order. sameState
 * compares two snapshots through their written form.
 */
#include "core/snapshot/KeyboardSnapshot.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/JsonPlace.h"
#include "core/snapshot/ProfileJson.h"

namespace tessera {

namespace {

using Json = nlohmann::ordered_json;
using namespace field;

// The record's bytes that have a name in the document, with their width.
struct RecordField {
    const char* name;
    // Index of the field's first byte in the lighting record; a colour takes this byte and the
    // next two.
    int offset;
    bool colour;  // three bytes "rrggbb", else one byte 0..255
};
// The order of this table is the order of the named fields in each written record.
constexpr RecordField kRecordFields[] = {
    {"effect", kEffect, false},
    {"brightness", kBrightness, false},
    {"speed", kSpeed, false},
    {"direction", kDirection, false},
    {"multicolor", kMultiColour, false},
    {"color", kColour, true},
    {"reportRate", kReportRate, false},
    {"choice", kColourChoice, false},
    {"reactiveMulticolor", kReactiveMultiColour, false},
    {"trigger", kTrigger, false},
    {"stoneColor", kStoneColour, true},
    {"stoneMulticolor", kStoneMultiColour, false},
    {"ribbonColor", kRibbonColour, true},
    {"ribbonMulticolor", kRibbonMultiColour, false},
};

// The record's bytes the program gives no meaning, in order: "otherBytes".
std::vector<int> otherRecordBytes() {
    // Marks every byte that a named field covers: a colour at offset o marks o, o+1 and o+2.
    std::array<bool, kLightingRecordBytes> named{};
    for (const RecordField& field : kRecordFields) {
        for (int i = 0; i < (field.colour ? 3 : 1); ++i) named[field.offset + i] = true;
    }
    std::vector<int> others;
    // Unmarked indices are collected in ascending order, which is the order in which "otherBytes"
    // packs them.
    for (int i = 0; i < static_cast<int>(kLightingRecordBytes); ++i) {
        if (!named[i]) others.push_back(i);
    }
    return others;
}

// Lowercase, high nibble first, two digits per byte: {0x0A, 0xF3} gives "0af3", and a count of
// zero gives an empty text.
std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

std::string colourHex(Colour colour) {
    // Always red, green, blue in that order, whatever the Colour's own layout.
    const std::uint8_t bytes[] = {redOf(colour), greenOf(colour), blueOf(colour)};
    return hexOf(bytes, 3);
}

// "rrggbb" or "rrggbb base" (the key follows the mode's base colour).
std::string keyColourText(const KeyColourEntry& entry) {
    return colourHex(entry.colour) + (entry.followsBase ? " base" : "");
}

std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text, std::size_t bytes) {
    // The length must be exact, so "abc" for one byte is refused; zero bytes accept only the empty
    // text.
    if (text.size() != 2 * bytes) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < bytes; ++i) {
        int value = 0;
        for (char c : text.substr(2 * i, 2)) {
            // Either case is accepted, so "FF" and "ff" both give 255, though the writer only
            // emits lowercase.
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> hexAt(const JsonPlace& place, std::size_t bytes,
                                               std::string& error) {
    const std::string* value = place.text(error);
    if (!value) return std::nullopt;
    // If the value is not a text, text() has already set the error and this line is not reached;
    // only a malformed hex text gets the message below.
    auto parsed = parseHex(*value, bytes);
    if (!parsed) {
        place.fail("must be " + std::to_string(bytes) + " bytes in hexadecimal (" +
                       std::to_string(2 * bytes) + " digits)",
                   error);
    }
    return parsed;
}

std::optional<Colour> colourAt(const JsonPlace& place, std::string& error) {
    const auto bytes = hexAt(place, 3, error);
    if (!bytes) return std::nullopt;
    return makeColour((*bytes)[0], (*bytes)[1], (*bytes)[2]);
}

std::optional<int> slotOfName(const SlotNames& names, const std::string& name) {
    // The first matching name wins; all SlotNames are different, so each name maps to exactly one
    // slot.
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return std::nullopt;
    return static_cast<int>(found - names.begin());
}

Json recordToJson(int profile, const std::array<std::uint8_t, kLightingRecordBytes>& record) {
    // ordered_json keeps insertion order, so each record lists "profile", then the named fields in
    // kRecordFields order, then "otherBytes".
    Json json = {{"profile", profile}};
    for (const RecordField& field : kRecordFields) {
        if (field.colour) {
            json[field.name] = hexOf(&record[field.offset], 3);
        } else {
            // A single byte becomes a JSON number 0..255, the range readRecord checks it against.
            json[field.name] = record[field.offset];
        }
    }
    std::vector<std::uint8_t> others;
    for (int i : otherRecordBytes()) others.push_back(record[i]);
    // Empty text when every byte of the record is named.
    json["otherBytes"] = hexOf(others.data(), others.size());
    return json;
}

bool readRecord(const JsonPlace& place, int profile,
                std::array<std::uint8_t, kLightingRecordBytes>& record, std::string& error) {
    // Every field is required, because the one-list object() uses the same list for both the known
    // and the required fields.
    if (!place.object(
            {"profile", "effect", "brightness", "speed", "direction", "multicolor", "color",
             "reportRate", "choice", "reactiveMulticolor", "trigger", "stoneColor",
             "stoneMulticolor", "ribbonColor", "ribbonMulticolor", "otherBytes"},
            error)) {
        return false;
    }
    // Low and high are both the index, so the record at position p must say "profile": p.
    if (!place["profile"].number(profile, profile, error)) return false;
    for (const RecordField& field : kRecordFields) {
        const JsonPlace value = place[field.name];
        if (field.colour) {
            const auto bytes = hexAt(value, 3, error);
            if (!bytes) return false;
            std::copy(bytes->begin(), bytes->end(), record.begin() + field.offset);
        } else {
            const auto byte = value.number(0, 255, error);
            if (!byte) return false;
            record[field.offset] = static_cast<std::uint8_t>(*byte);
        }
    }
    // The named fields and otherBytes together cover every byte of the record, so after a
    // successful read none of its previous bytes remain.
    const std::vector<int> others = otherRecordBytes();
    const auto bytes = hexAt(place["otherBytes"], others.size(), error);
    if (!bytes) return false;
    for (std::size_t i = 0; i < others.size(); ++i) record[others[i]] = (*bytes)[i];
    return true;
}

bool readMode(const JsonPlace& place, const SlotNames& names, UserModeSnapshot& mode,
              std::string& error) {
    if (!place.object({"name", "tool", "baseColor", "paintColor", "keys"}, error)) return false;
    const std::string* name = place["name"].text(error);
    if (!name) return false;
    if (name->find_first_of("\r\n") != std::string::npos) {
        return place["name"].fail("a mode's name is one line", error);
    }
    mode.name = *name;
    // Any signed 32-bit tool number is accepted; its meaning is not checked here.
    const auto tool = place["tool"].number(INT32_MIN, INT32_MAX, error);
    if (!tool) return false;
    mode.settings.tool = static_cast<int>(*tool);
    const auto base = colourAt(place["baseColor"], error);
    if (!base) return false;
    const auto paint = colourAt(place["paintColor"], error);
    if (!paint) return false;
    mode.settings.baseColour = *base;
    mode.settings.paintColour = *paint;
    const JsonPlace keys = place["keys"];
    // The keys object may be empty. Each field name must be a slot name, and each value must be a
    // colour text.
    if (!keys.value().is_object()) return keys.fail("must be an object", error);
    for (const auto& item : keys.value().items()) {
        const JsonPlace key = keys[item.key()];
        const auto slot = slotOfName(names, item.key());
        if (!slot) return key.fail("is not the name of a key", error);
        const std::string* text = key.text(error);
        if (!text) return false;
        // Only the exact 11-character form follows the base: "ff8000 base" does, while "ff8000
        // base" does not. substr(6) is only reached when the size is 11.
        const bool followsBase = text->size() == 11 && text->substr(6) == " base";
        const auto bytes = parseHex(std::string_view(*text).substr(0, 6), 3);
        // The first six characters must be hex, and the whole text must be either 6 long or the
        // base form. So "ff8000" passes, "ff8000x" fails the length test and "ff80" fails the
        // parse.
        if (!bytes || (text->size() != 6 && !followsBase)) {
            return key.fail(
                "must be a colour \"rrggbb\", or \"rrggbb base\" for a key that "
                "follows the base colour",
                error);
        }
        mode.keys[*slot] = {makeColour((*bytes)[0], (*bytes)[1], (*bytes)[2]), followsBase};
    }
    return true;
}

bool readUserModes(const JsonPlace& place, int profile, const SlotNames& names,
                   ProfileLightingSnapshot& lighting, std::string& error) {
    if (!place.object({"profile", "colourPage", "presentMode", "modes"}, error)) return false;
    if (!place["profile"].number(profile, profile, error)) return false;
    // presentMode must name one of the modes, 0 to kUserModeCount - 1.
    const auto present = place["presentMode"].number(0, kUserModeCount - 1, error);
    if (!present) return false;
    lighting.presentMode = static_cast<int>(*present);
    const JsonPlace page = place["colourPage"];
    if (!page.value().is_object()) return page.fail("must be an object", error);
    // Slots that are not listed keep what colourPage already held, which is zero in a fresh
    // snapshot; this matches the writer leaving out all-black slots.
    for (const auto& item : page.value().items()) {
        const JsonPlace key = page[item.key()];
        const auto slot = slotOfName(names, item.key());
        if (!slot) return key.fail("is not the name of a key", error);
        const auto bytes = hexAt(key, 3, error);
        if (!bytes) return false;
        // Slot s owns bytes 3s, 3s+1 and 3s+2 of the page, in red, green, blue order.
        std::copy(bytes->begin(), bytes->end(), lighting.colourPage.begin() + 3 * *slot);
    }
    const JsonPlace modes = place["modes"];
    // Exactly kUserModeCount modes are required, and they are read in order into modes[0] onwards.
    if (!modes.arrayOfExactly(kUserModeCount, error)) return false;
    for (std::size_t m = 0; m < kUserModeCount; ++m) {
        if (!readMode(modes[m], names, lighting.modes[m], error)) return false;
    }
    return true;
}

bool readSnapshot(const Json& document, const SlotNames& names, KeyboardSnapshot& snapshot,
                  WorkingProfile& keys, std::string& error) {
    const JsonPlace top(document, "");
    if (!top.value().is_object()) return top.fail("must be an object", error);
    // The format first, so that another kind of document is named as such.
    if (!document.contains("format")) return top.fail("the field \"format\" is missing", error);
    const std::string* format = top["format"].text(error);
    if (!format) return false;
    if (*format != kSnapshotFormat) {
        return top["format"].fail("must be \"" + std::string(kSnapshotFormat) + "\"", error);
    }
    if (!document.contains("version")) return top.fail("the field \"version\" is missing", error);
    // The version must be present and between 1 and kSnapshotVersion; a later version is refused
    // before its fields are checked.
    if (!top["version"].number(1, kSnapshotVersion, error)) return false;
    // The full field set is checked only after format and version are known, and all eight fields
    // are required.
    if (!top.object({"format", "version", "note", "firmware", "activeProfile", "profile",
                     "lighting", "userModes"},
                    error)) {
        return false;
    }
    const std::string* note = top["note"].text(error);
    if (!note) return false;
    snapshot.note = *note;
    const std::string* firmwareText = top["firmware"].text(error);
    if (!firmwareText) return false;
    // rfind at position 0 tests for the "0x" prefix, and exactly four hex digits must follow:
    // "0x0105" gives bytes 0x01 and 0x05. An uppercase "0X" is refused.
    const auto firmware = firmwareText->rfind("0x", 0) == 0
                              ? parseHex(std::string_view(*firmwareText).substr(2), 2)
                              : std::nullopt;
    if (!firmware) return top["firmware"].fail("must be a version such as \"0x0105\"", error);
    // High byte first: {0x01, 0x05} becomes 0x0105.
    snapshot.firmware = static_cast<std::uint16_t>((*firmware)[0] << 8 | (*firmware)[1]);
    const auto active = top["activeProfile"].number(0, kProfileCount - 1, error);
    if (!active) return false;
    snapshot.activeProfile = static_cast<int>(*active);
    // Key maps and macros are checked into `keys`, with places under "/profile"; the raw JSON is
    // then kept in the snapshot as it stands.
    if (!profileFromJson(document.at("profile"), "/profile", keys, error)) return false;
    snapshot.profile = document.at("profile");

    const JsonPlace lighting = top["lighting"];
    const JsonPlace userModes = top["userModes"];
    // Each array must hold one entry per on-board profile, and entry p must say profile p.
    if (!lighting.arrayOfExactly(kProfileCount, error) ||
        !userModes.arrayOfExactly(kProfileCount, error)) {
        return false;
    }
    for (int p = 0; p < kProfileCount; ++p) {
        const auto index = static_cast<std::size_t>(p);
        if (!readRecord(lighting[index], p, snapshot.profiles[index].record, error) ||
            !readUserModes(userModes[index], p, names, snapshot.profiles[index], error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string firmwareText(std::uint16_t version) {
    // High byte first, lowercase, always four digits: 0x0105 gives "0x0105" and 5 gives "0x0005".
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(version >> 8),
                                  static_cast<std::uint8_t>(version)};
    return "0x" + hexOf(bytes, 2);
}

Json snapshotToJson(const KeyboardSnapshot& snapshot, const SlotNames& names) {
    // Fields are written in the order readSnapshot checks them, format first.
    Json document = {{"format", kSnapshotFormat},
                     {"version", kSnapshotVersion},
                     {"note", snapshot.note},
                     {"firmware", firmwareText(snapshot.firmware)},
                     {"activeProfile", snapshot.activeProfile},
                     {"profile", snapshot.profile}};
    Json lighting = Json::array();
    Json userModes = Json::array();
    for (int p = 0; p < kProfileCount; ++p) {
        const ProfileLightingSnapshot& one = snapshot.profiles[static_cast<std::size_t>(p)];
        lighting.push_back(recordToJson(p, one.record));
        Json page = Json::object();
        for (int slot = 0; slot < kColourSlots; ++slot) {
            const std::uint8_t* bytes = &one.colourPage[static_cast<std::size_t>(3 * slot)];
            // All-zero slots are left out; readUserModes leaves unlisted slots as they are.
            if (bytes[0] || bytes[1] || bytes[2]) page[names[slot]] = hexOf(bytes, 3);
        }
        Json modes = Json::array();
        for (const UserModeSnapshot& mode : one.modes) {
            Json keys = Json::object();
            // std::map iterates by slot number, so keys are written in slot order.
            for (const auto& [slot, entry] : mode.keys) keys[names[slot]] = keyColourText(entry);
            modes.push_back({{"name", mode.name},
                             {"tool", mode.settings.tool},
                             {"baseColor", colourHex(mode.settings.baseColour)},
                             {"paintColor", colourHex(mode.settings.paintColour)},
                             {"keys", std::move(keys)}});
        }
        userModes.push_back({{"profile", p},
                             {"colourPage", std::move(page)},
                             {"presentMode", one.presentMode},
                             {"modes", std::move(modes)}});
    }
    document["lighting"] = std::move(lighting);
    document["userModes"] = std::move(userModes);
    return document;
}

bool snapshotFromText(std::string_view text, const SlotNames& names, KeyboardSnapshot& snapshot,
                      WorkingProfile& keys, std::string& error) {
    // The size is checked before parsing, and the message follows fail()'s "/: " form for the top
    // place.
    if (text.size() > kMaxSnapshotBytes) {
        error = "/: the document is " + std::to_string(text.size()) + " bytes long; at most " +
                std::to_string(kMaxSnapshotBytes) + " are read";
        return false;
    }
    // The lambda lets readJsonText catch any exception thrown while reading, not only while
    // parsing.
    return readJsonText(
        text,
        [&](const Json& document, std::string& problem) {
            return readSnapshot(document, names, snapshot, keys, problem);
        },
        error);
}

bool sameState(const KeyboardSnapshot& a, const KeyboardSnapshot& b, const SlotNames& names) {
    // Both trees come from the same writer, so their field order matches. Once "note" is dropped,
    // everything else decides equality, the stored profile JSON included.
    Json left = snapshotToJson(a, names);
    Json right = snapshotToJson(b, names);
    left.erase("note");
    right.erase("note");
    return left == right;
}

}  // namespace tessera
