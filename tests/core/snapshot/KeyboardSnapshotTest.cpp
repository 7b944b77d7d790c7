// Snapshot documents both ways, what a damaged one is refused for, and the history's keeping.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/Registry.h"
#include "core/profiles/WorkingProfile.h"
#include "core/snapshot/KeyboardSnapshot.h"
#include "core/snapshot/SnapshotCapture.h"
#include "core/snapshot/SnapshotHistory.h"
#include "support/TempDir.h"

namespace tessera {

struct SnapshotHistoryTestAccess {
    // A save from a listing of the folder taken earlier, as when another process saved
    // between this one's listing and its save.
    static std::optional<std::string> addAfter(SnapshotHistory& history,
                                               const std::string& document,
                                               const std::vector<std::string>& listing) {
        std::string problem;
        return history.add(document, listing, problem);
    }
};

namespace {

using Json = nlohmann::ordered_json;

SlotNames testNames() {
    SlotNames names;
    for (int slot = 0; slot < kColourSlots; ++slot) names[slot] = "K" + std::to_string(slot);
    return names;
}

// Every byte of every record different, colours and modes in every profile.
KeyboardSnapshot sample() {
    KeyboardSnapshot snapshot;
    snapshot.firmware = 0x0105;
    snapshot.activeProfile = 2;
    snapshot.note = "before: key";
    snapshot.profile = Json::parse(R"({"format": "tessera-profile", "formatVersion": 2,
        "profiles": [{"profile": 0, "keys": [{"slot": 4, "kind": "macro", "value": 1}]},
                     {"profile": 1, "keys": []}, {"profile": 2, "keys": []}],
        "macros": [{"number": 1, "name": "Two", "actions": [{"keyCode": 4, "action": "press"}]}]})");
    for (int p = 0; p < kProfileCount; ++p) {
        ProfileLightingSnapshot& lighting = snapshot.profiles[p];
        for (std::size_t i = 0; i < kLightingRecordBytes; ++i) {
            lighting.record[i] = static_cast<std::uint8_t>(p * 42 + i + 1);
        }
        lighting.colourPage[3 * 5 + 2] = static_cast<std::uint8_t>(0x80 + p);
        lighting.presentMode = p + 3;
        for (int m = 0; m < kUserModeCount; ++m) {
            UserModeSnapshot& mode = lighting.modes[m];
            mode.name = "mode " + std::to_string(m);
            mode.settings = {m - 1, makeColour(1, 2, static_cast<std::uint8_t>(m)), kWhite};
            mode.keys[7] = {makeColour(0x12, 0x34, static_cast<std::uint8_t>(p)), m % 2 == 0};
            mode.keys[116] = {kRed, true};
        }
    }
    return snapshot;
}

TEST(KeyboardSnapshot, ReadsBackWhatItWroteByteForByte) {
    const SlotNames names = testNames();
    const KeyboardSnapshot written = sample();
    const std::string text = snapshotToJson(written, names).dump(2);
    KeyboardSnapshot read;
    WorkingProfile keys;
    std::string error;
    ASSERT_TRUE(snapshotFromText(text, names, read, keys, error)) << error;
    ASSERT_EQ(keys.macros.size(), 1u);
    EXPECT_EQ(keys.entries[4].kind, KIND_MACRO);
    EXPECT_TRUE(sameState(read, written, names));
    EXPECT_EQ(read.note, written.note);
    for (int p = 0; p < kProfileCount; ++p) {
        EXPECT_EQ(read.profiles[p].record, written.profiles[p].record);
        EXPECT_EQ(read.profiles[p].colourPage, written.profiles[p].colourPage);
    }
    EXPECT_EQ(read.profiles[1].modes[4].keys.at(7).followsBase, true);
    EXPECT_EQ(read.profiles[1].modes[3].settings.tool, 2);
    EXPECT_EQ(snapshotToJson(read, names).dump(2), text);

    // Keys by name, colours readable.
    const Json document = Json::parse(text);
    EXPECT_EQ(document["firmware"], "0x0105");
    EXPECT_EQ(document["lighting"][0]["speed"], 3);
    EXPECT_EQ(document["userModes"][0]["colourPage"]["K5"], "000080");
    EXPECT_EQ(document["userModes"][0]["modes"][0]["keys"]["K7"], "123400 base");

    KeyboardSnapshot other = written;
    other.profiles[2].modes[8].keys[7].followsBase = false;
    EXPECT_FALSE(sameState(other, written, names));
}

TEST(KeyboardSnapshot, RefusesWhatItDoesNotUnderstandNamingThePlace) {
    const SlotNames names = testNames();
    const std::string good = snapshotToJson(sample(), names).dump();
    auto edited = [&good](const std::function<void(Json&)>& edit) {
        Json document = Json::parse(good);
        edit(document);
        return document.dump();
    };
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "parse error at line 1, column 1"},
        {good.substr(0, good.size() - 40), "parse error"},
        {"[1, 2]", "/: must be an object"},
        {edited([](Json& d) { d["format"] = "tessera-profile"; }),
         "/format: must be \"tessera-snapshot\""},
        {edited([](Json& d) { d["version"] = 2; }), "/version: is 2; it must be 1..1"},
        {edited([](Json& d) { d.erase("lighting"); }), "/: the field \"lighting\" is missing"},
        {edited([](Json& d) { d["extra"] = 1; }), "/: unknown field \"extra\""},
        {edited([](Json& d) { d["firmware"] = "105"; }), "/firmware: must be a version"},
        {edited([](Json& d) { d["activeProfile"] = 3; }), "/activeProfile: is 3; it must be 0..2"},
        {edited([](Json& d) { d["profile"] = "keys"; }), "/profile: must be an object"},
        {edited([](Json& d) { d["profile"]["macros"][0]["actions"][0]["action"] = "hold"; }),
         "/profile/macros/0/actions/0/action: must be \"press\" or \"release\""},
        {edited([](Json& d) { d["profile"]["macros"] = Json::array(); }),
         "/profile/profiles/0/keys/0/value: plays macro 1, which the file does not hold"},
        {edited([](Json& d) { d["lighting"][1]["speed"] = "fast"; }),
         "/lighting/1/speed: must be a whole number"},
        {edited([](Json& d) { d["lighting"][2]["effect"] = 256; }),
         "/lighting/2/effect: is 256; it must be 0..255"},
        {edited([](Json& d) { d["lighting"][0]["speed"] = -1; }),
         "/lighting/0/speed: is -1; it must be 0..255"},
        {edited([](Json& d) { d["lighting"][0]["profile"] = 1; }),
         "/lighting/0/profile: is 1; it must be 0..0"},
        {edited([](Json& d) { d["lighting"][0]["color"] = "zz0000"; }),
         "/lighting/0/color: must be 3 bytes in hexadecimal"},
        {edited([](Json& d) { d["lighting"][0]["otherBytes"] = "00"; }),
         "/lighting/0/otherBytes: must be 22 bytes"},
        {edited([](Json& d) { d["lighting"].erase(2); }), "/lighting: must hold 3 items, not 2"},
        {edited([](Json& d) { d["userModes"][1]["presentMode"] = 10; }),
         "/userModes/1/presentMode: is 10; it must be 0..9"},
        {edited([](Json& d) { d["userModes"][1]["colourPage"]["Nope"] = "ffffff"; }),
         "/userModes/1/colourPage/Nope: is not the name of a key"},
        {edited([](Json& d) { d["userModes"][0]["modes"].erase(9); }),
         "/userModes/0/modes: must hold 10 items, not 9"},
        {edited([](Json& d) { d["userModes"][0]["modes"][3]["keys"]["K7"] = "123456 blue"; }),
         "/userModes/0/modes/3/keys/K7: must be a colour"},
        {edited([](Json& d) { d["userModes"][0]["modes"][3]["name"] = "two\nlines"; }),
         "/userModes/0/modes/3/name: a mode's name is one line"},
        {edited([](Json& d) { d["userModes"][0]["modes"][3]["tool"] = 1e3; }),
         "/userModes/0/modes/3/tool: must be a whole number"},
        {std::string(kMaxSnapshotBytes + 1, ' '), "/: the document is 16777217 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        KeyboardSnapshot read;
        WorkingProfile keys;
        std::string error;
        EXPECT_FALSE(snapshotFromText(c.text, names, read, keys, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(SnapshotHistory, KeepsTheNewestFiftyNewestFirst) {
    test::TempDir dir;
    SnapshotHistory history(dir.path() + "/state/tessera/history/");
    EXPECT_TRUE(history.entries().empty());
    EXPECT_FALSE(history.entry(1));
    for (int n = 1; n <= 52; ++n) ASSERT_TRUE(history.add("entry " + std::to_string(n)));
    const std::vector<std::string> entries = history.entries();
    ASSERT_EQ(entries.size(), kHistoryEntries);
    auto textOf = [](const std::string& path) {
        const auto bytes = readWholeFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    EXPECT_EQ(textOf(*history.entry(1)), "entry 52");
    EXPECT_EQ(textOf(*history.entry(50)), "entry 3");
    EXPECT_FALSE(history.entry(51));
    // Other files in the folder are neither listed nor removed.
    ASSERT_TRUE(writeFileAtomically(history.folder() + "notes.txt", std::string("mine")));
    ASSERT_TRUE(history.add("entry 53"));
    EXPECT_EQ(textOf(*history.entry(1)), "entry 53");
    EXPECT_EQ(history.entries().size(), kHistoryEntries);
    EXPECT_TRUE(fileExists(history.folder() + "notes.txt"));
}

// The window and the tool keep entries at the same moment: both pick a number from their own
// listing of the folder, and neither entry may replace the other.
TEST(SnapshotHistory, AnEntrySavedMeanwhileUnderTheNextNumberIsNotReplaced) {
    auto textOf = [](const std::string& path) {
        const auto bytes = readWholeFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    struct Case {
        const char* name;
        int before;     // entries already kept
        int meanwhile;  // entries the tool keeps between the window's listing and its save
    };
    const Case cases[] = {
        {"an empty folder, one entry meanwhile", 0, 1},
        {"several entries meanwhile", 3, 4},
        {"a full history", static_cast<int>(kHistoryEntries), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        SnapshotHistory window(dir.path() + "/history/");
        SnapshotHistory tool = window;
        for (int n = 0; n < c.before; ++n) ASSERT_TRUE(tool.add("old " + std::to_string(n)));
        const std::vector<std::string> listing = window.entries();
        for (int n = 0; n < c.meanwhile; ++n) ASSERT_TRUE(tool.add("tool " + std::to_string(n)));
        const auto saved = SnapshotHistoryTestAccess::addAfter(window, "window", listing);
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, *window.entry(1));
        EXPECT_EQ(textOf(*window.entry(1)), "window");
        for (int n = 0; n < c.meanwhile; ++n) {
            EXPECT_EQ(textOf(*window.entry(static_cast<std::size_t>(c.meanwhile - n + 1))),
                      "tool " + std::to_string(n));
        }
        EXPECT_EQ(window.entries().size(),
                  std::min<std::size_t>(kHistoryEntries, c.before + c.meanwhile + 1));
        // Nothing but entries is left in the folder.
        for (const auto& item : std::filesystem::directory_iterator(window.folder())) {
            EXPECT_EQ(item.path().extension(), ".json") << item.path();
        }
    }
}

// The window keeps the newest entry in memory instead of reading it back; the tool may add,
// replace or remove entries meanwhile, and the comparison follows what the folder holds.
TEST(SnapshotHistory, KeepsAStateOnceAndComparesWithWhatTheFolderHoldsNow) {
    test::TempDir dir;
    Registry registry(dir.file("registry.ini"));
    const LanguageTables lang(test::programFolder(), registry);
    SnapshotHistory history(dir.path() + "/history/");
    SnapshotHistory tool = history;  // another process's keeping
    const KeyboardSnapshot a = sample();
    KeyboardSnapshot b = sample();
    b.profiles[1].record[3] ^= 0x01;
    NewestHistoryEntry newest;
    std::string problem;
    struct Step {
        const char* name;
        std::function<void()> meanwhile;
        const KeyboardSnapshot& kept;
        std::size_t added;
    };
    const Step steps[] = {
        {"the first state", [] {}, a, 1},
        {"the same state again", [] {}, a, 0},
        {"after the tool kept another state",
         [&] { ASSERT_TRUE(tool.keep(lang, b, "tool", problem)); }, a, 1},
        {"after the tool replaced the newest entry under its name",
         [&] {
             ASSERT_TRUE(writeFileAtomically(*history.entry(1), snapshotDocument(lang, b, "tool")));
         },
         a, 1},
        {"after the newest entry was removed, the one before holding it",
         [&] { std::filesystem::remove(*history.entry(1)); }, b, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.meanwhile();
        const std::size_t before = history.entries().size();
        ASSERT_TRUE(history.keep(lang, step.kept, "window", newest, problem)) << problem;
        EXPECT_EQ(history.entries().size(), before + step.added);
    }
}

}  // namespace
}  // namespace tessera
