// tessera-cli snapshot and history against a real virtual keyboard: a snapshot taken after
// one state and loaded over another gives the first back, byte for byte on the keyboard and
// in the user-mode files; what does not fit the keyboard is refused or, forced, left out; a
// load the keyboard refuses halfway says which areas hold what; the history goes back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/platform/FileIo.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileFile.h"

namespace tessera::test {
namespace {

class CliSnapshotTest : public DeviceLinkFixture {
  protected:
    void SetUp() override {
        Registry::forCurrentUser().writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        DeviceLinkFixture::SetUp();
    }

    CtlResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }
    void run(const std::vector<std::string>& args) const {
        const CtlResult result = cli(args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    // Every command for every profile: `args` with --profile p in front.
    void runForEachProfile(const std::vector<std::vector<std::string>>& commands) const {
        for (int p = 0; p < 3; ++p) {
            for (const auto& args : commands) {
                std::vector<std::string> line = {"--profile", std::to_string(p)};
                for (std::string word : args) {
                    if (const auto at = word.find("%p"); at != std::string::npos) {
                        word.replace(at, 2, std::to_string(p));
                    }
                    line.push_back(word);
                }
                run(line);
            }
        }
    }

    // One macro on the keyboard, as the program writes the macro area.
    void restoreMacro(int variant) const {
        auto seed = std::make_unique<WorkingProfile>();
        MacroRecord macro;
        macro.name = variant == 0 ? u"Swap" : u"Other";
        macro.number = 1;
        macro.cycles = static_cast<std::uint8_t>(2 + variant);
        macro.actions = {{50, 0x01E, 0}, {static_cast<std::uint32_t>(60 + variant), 0x01E, 1}};
        seed->macros.push_back(macro);
        const std::string path = env.dir().file("seed.tpf");
        ASSERT_TRUE(SaveWorkingProfile(*seed, path));
        run({"restore", path});
    }

    // Key maps with a macro, every lighting field, report rates, painted user modes; `variant`
    // makes each state differ from the other in every area.
    void setState(int variant) {
        restoreMacro(variant);
        const std::string colour = variant == 0 ? "12345%p" : "abcde%p";
        const std::string speed = variant == 0 ? "1" : "3";
        runForEachProfile(
            {{"key", variant == 0 ? "A" : "B", "macro", variant == 0 ? "Swap" : "Other"},
             {"key", "F1", "media", variant == 0 ? "3" : "5"},
             {"lighting", "effect", variant == 0 ? "1" : "5"},
             {"lighting", "multicolor", variant == 0 ? "on" : "off"},
             {"lighting", "direction", variant == 0 ? "left" : "right"},
             {"lighting", "speed", speed},
             {"lighting", "brightness", variant == 0 ? "%p" : "4"},
             {"lighting", "choice", variant == 0 ? "%p" : "3"},
             {"report-rate", variant == 0 ? "%p" : "3"},
             {"lighting", "effect", "20"},
             {"user-mode", variant == 0 ? "%p" : "9", "--name", colour},
             {"paint", variant == 0 ? "Esc" : "Q", colour}});
        // The fields no command sets: the record's other bytes, as another program left them.
        ASSERT_EQ(
            vkbd->ctl({"poke", "params", "12", variant == 0 ? "0102030405" : "0a0b"}).exitCode, 0);
        ASSERT_EQ(vkbd->ctl({"poke", "params", "50", variant == 0 ? "ffee" : "01"}).exitCode, 0);
    }

    // The keyboard's colour pages follow the user-mode files (the keyboard cannot be asked for
    // them, so a snapshot holds the files' pages).
    void sendColourPages() const { runForEachProfile({{"user-mode", "0"}}); }

    // The dump's lines that differ, with the area they lie in.
    static std::string differences(const std::string& a, const std::string& b) {
        std::istringstream left(a), right(b);
        std::string l, r, area, out;
        while (std::getline(left, l) && std::getline(right, r)) {
            if (l.rfind("  ", 0) != 0) area = l;
            if (l != r) out += area + "\n- " + l + "\n+ " + r + "\n";
        }
        return out;
    }

    // `vkbd ctl dump all`, with the macro area's bytes past the stream's end masked: they are
    // what earlier, longer streams left there, which the keyboard never reads and a snapshot
    // does not keep.
    std::string dump() const {
        const CtlResult result = vkbd->ctl({"dump", "all"});
        EXPECT_EQ(result.exitCode, 0);
        std::istringstream lines(result.output);
        std::string line, out;
        bool inMacro = false;
        unsigned long streamBytes = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("  ", 0) != 0) inMacro = line.rfind("macro", 0) == 0;
            if (inMacro && line.rfind("  ", 0) == 0) {
                const auto offset = std::stoul(line.substr(2, 4), nullptr, 16);
                if (offset == 0)
                    streamBytes = std::stoul(line.substr(17, 2) + line.substr(14, 2), nullptr, 16);
                for (unsigned long i = 0; i < 16; ++i) {
                    if (offset + i >= streamBytes) line.replace(8 + 3 * i, 2, "..");
                }
            }
            out += line + '\n';
        }
        return out;
    }
    std::vector<std::string> userModeFiles() const {
        const PathTable paths = PathTable::forExecutable(programFolder() + "/tessera-cli");
        std::vector<std::string> files;
        for (int p = 0; p < 3; ++p) {
            const auto bytes = readWholeFile(paths.userColourPrefix + std::to_string(p) + ".userd");
            files.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : "(missing)");
        }
        return files;
    }
    int requestsOf(Command command) const {
        const std::vector<int> sent = commands();
        return static_cast<int>(std::count(sent.begin(), sent.end(), static_cast<int>(command)));
    }
    std::string file(const std::string& name) const { return env.dir().file(name); }
    std::string historyFolder() const { return env.stateHome() + "/tessera/history/"; }
    // Every file in the history folder, hidden ones too, with its size and a hash of its bytes.
    std::map<std::string, std::string> historyFiles() const {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(historyFolder(), error)) {
            const auto bytes = readWholeFile(item.path().string());
            const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : "";
            files[item.path().filename().string()] = std::to_string(text.size()) + " bytes, " +
                                                     std::to_string(std::hash<std::string>{}(text));
        }
        return files;
    }
};

TEST_F(CliSnapshotTest, LoadGivesBackEveryAreaAndTheHistoryGoesBack) {
    setState(0);
    ASSERT_FALSE(HasFatalFailure());
    run({"snapshot", "save", file("a.json")});
    const std::string dumpA = dump();
    const std::vector<std::string> filesA = userModeFiles();

    setState(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::string dumpB = dump();
    const std::vector<std::string> filesB = userModeFiles();
    ASSERT_NE(dumpA, dumpB);
    ASSERT_NE(filesA, filesB);

    vkbd->clearTrace();
    const CtlResult load = cli({"snapshot", "load", file("a.json")});
    ASSERT_EQ(load.exitCode, 0) << load.output;
    EXPECT_EQ(differences(dump(), dumpA), "");
    EXPECT_EQ(userModeFiles(), filesA);
    // The keyboard's areas in one frame.
    EXPECT_EQ(requestsOf(Command::WriteParam), 3);
    EXPECT_EQ(requestsOf(Command::WriteColors), 24);

    // The load kept the state it replaced: entry 1 gives B back.
    const CtlResult list = cli({"history", "list"});
    EXPECT_NE(list.output.find("1: before: snapshot load"), std::string::npos) << list.output;
    run({"history", "revert", "1"});
    EXPECT_EQ(differences(dump(), dumpB), "");
    EXPECT_EQ(userModeFiles(), filesB);
    // ...and the revert kept A, now entry 1.
    run({"history", "revert", "1"});
    EXPECT_EQ(differences(dump(), dumpA), "");
    EXPECT_EQ(userModeFiles(), filesA);
}

TEST_F(CliSnapshotTest, WhatDoesNotFitIsRefusedOrLeftOutWhenForced) {
    restoreMacro(0);
    run({"lighting", "effect", "20"});
    sendColourPages();
    run({"snapshot", "save", file("a.json")});
    const std::string before = dump();
    struct Case {
        std::vector<std::string> ctl;  // how this keyboard differs
        std::string place;
        int effectAfter;  // forced: the effect the keyboard then has
    };
    const Case cases[] = {
        {{"info", "firmware", "0106"},
         "/firmware: the snapshot was taken from firmware 0x0105",
         20},
        {{"info", "effects", "1,2,3"},
         "/lighting/0/effect: the keyboard does not offer effect 20",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        run({"lighting", "effect", "1"});
        run({"lighting", "brightness", "0"});
        ASSERT_EQ(vkbd->ctl(c.ctl).exitCode, 0);
        const std::string changed = dump();
        vkbd->clearTrace();
        const CtlResult refused = cli({"snapshot", "load", file("a.json")});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.output.find(c.place), std::string::npos) << refused.output;
        EXPECT_EQ(requestsOf(Command::WriteParam), 0);
        EXPECT_EQ(differences(dump(), changed), "");

        const CtlResult forced = cli({"snapshot", "load", "--force", file("a.json")});
        EXPECT_EQ(forced.exitCode, 0) << forced.output;
        EXPECT_NE(forced.output.find("left out: " + c.place), std::string::npos) << forced.output;
        // What fits came back (the brightness); an effect the keyboard lacks was not written.
        const auto lighting = nlohmann::json::parse(cli({"lighting", "--json"}).output);
        EXPECT_EQ(lighting["brightness"], 2);
        EXPECT_EQ(lighting["effect"], c.effectAfter);
        ASSERT_EQ(vkbd->ctl({"info", "firmware", "0105"}).exitCode, 0);
        ASSERT_EQ(
            vkbd->ctl({"info", "effects", "1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11,12,14"}).exitCode,
            0);
    }
    // The firmware case wrote the whole snapshot.
    run({"snapshot", "load", file("a.json")});
    EXPECT_EQ(differences(dump(), before), "");
}

TEST_F(CliSnapshotTest, LoadCutOffHalfwaySaysWhatEachAreaHolds) {
    sendColourPages();
    run({"snapshot", "save", file("a.json")});
    run({"lighting", "brightness", "0"});
    run({"key", "A", "key", "B"});
    const std::string changed = dump();
    struct Case {
        std::vector<std::string> fault;
        std::string area;  // what the output says of the first key map and record
    };
    const Case cases[] = {
        // The second record's write refused, also when sent again.
        {{"at", "6", "2", "status", "ff", "3"}, "NOT written (it holds other values)"},
        // The keyboard pulled out during the fifth colour write: nothing can be read back.
        {{"at", "11", "5", "unplug"}, "unknown (it could not be read back)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault[1]);
        ASSERT_EQ(vkbd->ctl(c.fault).exitCode, 0);
        const CtlResult load = cli({"snapshot", "load", file("a.json")});
        EXPECT_EQ(load.exitCode, 1);
        for (const std::string area : {"the key map of profile 0: ",
                                       "the lighting record of profile 0 (its report rate "
                                       "included): "}) {
            EXPECT_NE(load.output.find(area + c.area), std::string::npos) << load.output;
        }
        EXPECT_NE(load.output.find("the user-mode files: not changed"), std::string::npos);
        // The frame was never ended: the keyboard kept every area as it was.
        ASSERT_EQ(vkbd->ctl({"plug"}).exitCode, 0);
        EXPECT_EQ(differences(dump(), changed), "");
    }
}

TEST_F(CliSnapshotTest, BadFilesAreRefusedNamingThePlaceWithNothingSent) {
    run({"snapshot", "save", file("a.json")});
    const auto bytes = readWholeFile(file("a.json"));
    ASSERT_TRUE(bytes);
    const std::string good(bytes->begin(), bytes->end());
    auto edited = [&good](const std::function<void(nlohmann::ordered_json&)>& edit) {
        auto document = nlohmann::ordered_json::parse(good);
        edit(document);
        return document.dump();
    };
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "parse error"},
        {edited([](auto& d) { d["lighting"][1]["speed"] = "fast"; }),
         "/lighting/1/speed: must be a whole number"},
        {edited([](auto& d) {
             d["profile"]["macros"] = {{{"number", 0}}};
         }),
         "/profile/macros/0"},
        {edited([](auto& d) { d["userModes"][2]["colourPage"]["Nope"] = "ffffff"; }),
         "/userModes/2/colourPage/Nope: is not the name of a key"},
        {std::string(17 * 1024 * 1024, ' '), "/: the document is 17825792 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(writeFileAtomically(file("bad.json"), c.text));
        vkbd->clearTrace();
        const CtlResult result = cli({"snapshot", "load", file("bad.json")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("nothing was written"), std::string::npos);
        EXPECT_TRUE(requests().empty());
    }
}

// A refused load changes nothing, the history included: the state is kept only for a load
// that goes ahead, which keeps exactly one entry.
TEST_F(CliSnapshotTest, OnlyALoadThatGoesAheadKeepsAHistoryEntry) {
    run({"snapshot", "save", file("a.json")});
    ASSERT_TRUE(writeFileAtomically(file("damaged.json"), std::string("{\"format\": ")));
    // Entry 1 holds the state the snapshot was taken from; the keyboard now differs from it,
    // so that any keep would add an entry.
    run({"lighting", "brightness", "0"});
    ASSERT_EQ(vkbd->ctl({"info", "firmware", "0106"}).exitCode, 0);
    const auto before = historyFiles();
    ASSERT_EQ(before.size(), 1u);
    const std::vector<std::vector<std::string>> refusals = {
        {"snapshot", "load", file("a.json")},
        // as the window's history page and the bus ask for it
        {"snapshot", "load", "--list-misfits", file("a.json")},
        {"history", "revert", "1"},
        {"snapshot", "load", file("damaged.json")},
    };
    for (const auto& args : refusals) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        vkbd->clearTrace();
        const CtlResult refused = cli(args);
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find("nothing was written"), std::string::npos) << refused.output;
        EXPECT_EQ(requestsOf(Command::WriteParam), 0);
        EXPECT_EQ(historyFiles(), before);
    }

    const CtlResult forced = cli({"snapshot", "load", "--force", file("a.json")});
    ASSERT_EQ(forced.exitCode, 0) << forced.output;
    auto after = historyFiles();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[before.begin()->first], before.begin()->second);
    const CtlResult list = cli({"history", "list"});
    EXPECT_EQ(list.output.rfind("1: before: snapshot load, ", 0), 0u) << list.output;
}

// A disk too full for the history's entry: the change the user asked for is still made, the
// message names the folder and why, and no part of the entry is left beside the others.
TEST_F(CliSnapshotTest, AHistoryEntryThatCannotBeWrittenLeavesNothingAndIsSaid) {
    run({"lighting", "brightness", "0"});
    const auto before = historyFiles();
    ASSERT_EQ(before.size(), 1u);
    // Files limited to a few KiB, far below an entry; the signal ignored, so that a write
    // past the limit fails as on a full disk instead of ending the process. The reason in
    // the C locale's words.
    const CtlResult full =
        runProgram({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; export LC_ALL=C; exec \"$@\"",
                    "sh", programFolder() + "/tessera-cli", "lighting", "brightness", "4"});
    EXPECT_EQ(full.exitCode, 0) << full.output;
    EXPECT_NE(full.output.find("could not be saved in " + historyFolder() + " (File too large)"),
              std::string::npos)
        << full.output;
    EXPECT_EQ(nlohmann::json::parse(cli({"lighting", "--json"}).output)["brightness"], 4);
    EXPECT_EQ(historyFiles(), before);
}

}  // namespace
}  // namespace tessera::test
