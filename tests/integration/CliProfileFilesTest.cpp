// tessera-cli's profile-file commands, run as the user runs them, against a real virtual
// keyboard checked through its trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/platform/FileIo.h"
#include "core/platform/LittleEndian.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileFile.h"
#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"
#include "support/WireCommands.h"

namespace tessera::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Assignments in all three profiles and two named macros; every kind the keyboard keeps.
std::unique_ptr<WorkingProfile> sampleProfile() {
    // The entry index is profile × 512 + key slot, as the three blocks below use: 0x3B in profile
    // 1 is 512 + 0x3B.
    auto p = std::make_unique<WorkingProfile>();
    p->entries[0x01] = {KIND_KEY, 0, 0x01D, 0, 0};          // profile 0: Esc -> Left Ctrl
    // The value 2 is the macro number of "Combo" below, which `show` prints as `macro 2 "Combo"`.
    p->entries[0x1E] = {KIND_MACRO, 0, 2, 0, 0};            // profile 0: A plays "Combo"
    p->entries[512 + 0x3B] = {KIND_MEDIA, 0, 7, 0, 0};      // profile 1: F1 -> Mute
    // `show` prints function 0 as keyboard function "Switch profile".
    p->entries[512 + 0x0F] = {KIND_FUNCTION, 0, 0, 0, 0};   // profile 1: Tab -> function 0
    p->entries[1024 + 0x30] = {KIND_DISABLED, 0, 0, 0, 0};  // profile 2: B disabled
    // One record is reused for both macros, so "Combo" overwrites every field it sets, and "Swap"
    // keeps the default repeat count because cycles is set only after it is pushed.
    MacroRecord macro;
    macro.name = u"Swap";
    macro.number = 1;
    // Each action is {delay in ms, key code, 0 for press}; `show` prints {20, 0x01D, 0} as "Left
    // Ctrl press, then wait 20 ms".
    macro.actions = {{50, 0x01E, 0}, {50, 0x01E, 1}};
    p->macros.push_back(macro);
    macro.name = u"Combo";
    macro.number = 2;
    macro.cycles = 3;
    macro.actions = {{20, 0x01D, 0}, {0, 0x030, 0}, {30, 0x030, 1}, {10, 0x01D, 1}};
    p->macros.push_back(macro);
    return p;
}

class CliProfileFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Written before the virtual keyboard starts, so each test's CLI runs under the same
        // stored language value.
        Registry::forCurrentUser().writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        // The virtual keyboard runs inside the isolated environment's root; the assert stops the
        // test with the start error when the process did not come up.
        vkbd = std::make_unique<VkbdProcess>(env.root());
        ASSERT_TRUE(vkbd->running()) << vkbd->startError();
    }

    // `args` is taken by value, so prepending the program path leaves the caller's vector
    // untouched.
    CtlResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }
    std::string file(const std::string& name) const { return env.dir().file(name); }

    // Declared before `vkbd`, so the environment is built first and destroyed last, outliving the
    // keyboard process that uses its root.
    IsolatedEnvironment env;
    std::unique_ptr<VkbdProcess> vkbd;
};

// The sample is written once through restore and captured, so the second restore writes a file in
// the exact form capture produces.
TEST_F(CliProfileFilesTest, RestoreOfACaptureWritesOneTransactionAndCapturesAlike) {
    const std::string source = file("source.tpf"), first = file("first.tpf"),
                      second = file("second.tpf");
    auto sample = sampleProfile();
    ASSERT_TRUE(SaveWorkingProfile(*sample, source));
    const CtlResult seeded = cli({"restore", source});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.output;
    const CtlResult captured = cli({"capture", first});
    ASSERT_EQ(captured.exitCode, 0) << captured.output;

    // Only the second restore's traffic is left in the trace for the counts below.
    vkbd->clearTrace();
    const CtlResult restored = cli({"restore", first});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    std::vector<TraceLine> sent;
    // Lines of kind '>' are the commands sent to the keyboard; the replies are dropped.
    for (TraceLine& line : vkbd->trace()) {
        if (line.kind == '>') sent.push_back(std::move(line));
    }
    const auto begin = std::find_if(sent.begin(), sent.end(),
                                    [](const TraceLine& l) { return l.command() == kBegin; });
    ASSERT_NE(begin, sent.end());
    // Exactly one begin: all areas go to the keyboard in one transaction.
    ASSERT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const TraceLine& l) { return l.command() == kBegin; }),
              1);
    // The keyboard is read once before the frame: the history entry and the restore's undo
    // copy share that read.
    EXPECT_EQ(std::count_if(sent.begin(), begin,
                            [](const TraceLine& l) { return l.command() == kReadKeymap; }),
              21);
    EXPECT_NE(cli({"history", "list"}).output.find("1: before: restore"), std::string::npos);
    // After the frame, each key map and the macro area are read back.
    const auto end = std::find_if(sent.begin(), sent.end(),
                                  [](const TraceLine& l) { return l.command() == kEnd; });
    ASSERT_NE(end, sent.end());
    EXPECT_EQ(std::count_if(end, sent.end(),
                            [](const TraceLine& l) { return l.command() == kReadKeymap; }),
              21);
    // Cuts `sent` after kEnd, so `sent.end() - 1` is the end marker and `frame` holds only the
    // writes between begin and end.
    sent.erase(end + 1, sent.end());
    std::vector<TraceLine> frame(begin + 1, sent.end() - 1);
    const auto firstKeymap = std::find_if(
        frame.begin(), frame.end(), [](const TraceLine& l) { return l.command() == kWriteKeymap; });
    // At least one macro write comes first; the loop checks that every write before the first
    // key-map write is a macro write.
    ASSERT_GT(firstKeymap - frame.begin(), 0);
    for (auto it = frame.begin(); it != firstKeymap; ++it) EXPECT_EQ(it->command(), kWriteMacro);
    // Nothing follows the 21 key-map writes inside the frame.
    ASSERT_EQ(frame.end() - firstKeymap, 21);
    for (int chunk = 0; chunk < 21; ++chunk) {
        const TraceLine& line = *(firstKeymap + chunk);
        EXPECT_EQ(line.command(), kWriteKeymap);
        // Bytes 5 and 6 carry the chunk's offset, low byte first: each profile has 7 chunks 56
        // apart, and profiles are 378 apart, so chunk 8 gives 1 × 378 + 1 × 56 = 434.
        EXPECT_EQ(line.bytes[5] | (line.bytes[6] << 8), (chunk / 7) * 378 + (chunk % 7) * 56);
    }

    ASSERT_EQ(cli({"capture", second}).exitCode, 0);
    // A capture after restoring a capture matches it byte for byte.
    EXPECT_EQ(readWholeFile(first), readWholeFile(second));

    // What came back from the keyboard is what was written.
    auto back = std::make_unique<WorkingProfile>();
    ASSERT_TRUE(LoadWorkingProfile(*back, second));
    // These are the five slots `sampleProfile` assigns.
    for (const std::size_t i : {0x01, 0x1E, 512 + 0x3B, 512 + 0x0F, 1024 + 0x30}) {
        EXPECT_EQ(back->entries[i].kind, sample->entries[i].kind) << i;
        EXPECT_EQ(back->entries[i].value, sample->entries[i].value) << i;
    }
    ASSERT_EQ(back->macros.size(), 2u);
    // Index 1 holds "Combo", so the macros come back in the order the sample pushed them.
    EXPECT_EQ(back->macros[1].name, u"Combo");
    EXPECT_EQ(back->macros[1].cycles, 3);
    EXPECT_EQ(back->macros[1].actions, sample->macros[1].actions);
}

// A keyboard that acknowledges a write of the frame but does not store it: restore reads
// back what it wrote, names the area that holds other values and fails.
TEST_F(CliProfileFilesTest, RestoreReadsBackAndNamesAnAreaTheKeyboardDidNotStore) {
    const std::string source = file("source.tpf");
    ASSERT_TRUE(SaveWorkingProfile(*sampleProfile(), source));
    struct Case {
        std::vector<std::string> fault;  // vkbd ctl
        std::string area;
    };
    const Case cases[] = {
        {{"at", "a", "1", "lose", "1"}, "the macro area"},
        // The 8th to 14th key-map writes: profile 1's layer (profile 0's comes first).
        {{"at", "8", "8", "lose", "7"}, "the key map of profile 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // Stopping, deleting the state file and starting again gives each case a factory-fresh
        // keyboard, so a write left over from the previous case cannot match.
        vkbd->stop();
        std::filesystem::remove(vkbd->statePath());  // a factory-fresh keyboard
        ASSERT_TRUE(vkbd->start());
        // The fault is armed before the restore, so it hits that restore's writes.
        ASSERT_EQ(vkbd->ctl(c.fault).exitCode, 0);
        const CtlResult restored = cli({"restore", source});
        EXPECT_EQ(restored.exitCode, 1) << restored.output;
        EXPECT_NE(restored.output.find(c.area + ": NOT written"), std::string::npos)
            << restored.output;
        EXPECT_EQ(restored.output.find("written to the keyboard"), std::string::npos)
            << restored.output;
        // Only that area is named.
        EXPECT_EQ(std::count(restored.output.begin(), restored.output.end(), '\n'), 2)
            << restored.output;
    }
}

TEST_F(CliProfileFilesTest, CheckRefusesDamagedFilesWithTheReason) {
    auto sample = sampleProfile();
    sample->entries[0x20] = {KIND_PROGRAM, 0, 0, 0, 0};
    // Slot 0x20 gets a text, so the file has a string-area offset for the "outside the string
    // area" case to break.
    sample->setSlotText(0x20, u"/usr/bin/true");
    const Bytes good = encodeProfileFile(*sample);
    // Byte 31 is recomputed from the first 32 bytes, so a header edit trips only its own check and
    // not the checksum check.
    const auto fixChecksum = [](Bytes& b) {
        b[31] = ProfileFileHeader::checksumOf(std::span<const std::uint8_t, 32>(b.data(), 32));
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::string reason;
    };
    // Offsets follow the file the cases edit: entries start at 64, 16 bytes each with the value at
    // +4; macros start at 32832, and the expected messages place macro 2's record 16512 further on
    // and actions 8 bytes apart.
    const Case cases[] = {
        {"one byte short of the image", [](Bytes& b) { b.assign(32831, 0); }, "smaller than 32832"},
        {"bad checksum", [](Bytes& b) { b[31] ^= 1; }, "checksum"},
        {"101 macros",
         [&](Bytes& b) {
             // Bytes 14 and 15 hold the macro count, one above the limit of 100 that the message
             // names.
             le::put16(&b[14], 101);
             fixChecksum(b);
         },
         "more than 100 macros"},
        {"flag 2",
         [&](Bytes& b) {
             // Byte 30 is given a flag value of 2, which check refuses.
             b[30] = 2;
             fixChecksum(b);
         },
         "flag"},
        {"declared total disagrees",
         [&](Bytes& b) {
             // Bytes 8 to 11 hold the declared total size; adding 2 makes it disagree with the
             // data.
             le::put32(&b[8], le::u32(&b[8]) + 2);
             fixChecksum(b);
         },
         "declared total size disagrees"},
        {"truncated", [](Bytes& b) { b.resize(b.size() - 10); }, "shorter than its declared"},
        {"text offset outside the string area",
         [&](Bytes& b) { le::put32(&b[64 + 0x20 * 16 + 4], le::u32(&b[16]) + 2); },
         "outside the string area"},
        // What the keyboard would get otherwise than the file says, with its place.
        {"a key plays a macro the file does not hold",
         [](Bytes& b) { le::put32(&b[64 + 0x1E * 16 + 4], 5); },
         ": profile 1, key A: the key plays a macro the file does not hold"},
        {"a repeat count of 0", [](Bytes& b) { b[32832 + 16512 + 500] = 0; },
         ": macro 2 \"Combo\": the macro's repeat count is 0"},
        {"4,000,000 ms", [](Bytes& b) { le::put32(&b[32832 + 512], 4000000); },
         ": macro 1 \"Swap\", action 1: the action's delay is above 40000 ms"},
        {"50,000 ms", [](Bytes& b) { le::put32(&b[32832 + 16512 + 512 + 2 * 8], 50000); },
         ": macro 2 \"Combo\", action 3: the action's delay is above 40000 ms"},
    };
    // Every case damages a fresh copy of `good`, so the faults never add up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        const std::string path = file("damaged.tpf");
        ASSERT_TRUE(writeFileAtomically(path, bytes));
        const CtlResult result = cli({"check", path});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
        // restore refuses it the same way, before it touches the keyboard
        vkbd->clearTrace();
        EXPECT_EQ(cli({"restore", path}).exitCode, 1);
        // An empty trace shows that restore refused the file before sending any command.
        EXPECT_TRUE(vkbd->trace().empty());
    }

    const std::string path = file("good.tpf");
    ASSERT_TRUE(writeFileAtomically(path, good));
    EXPECT_EQ(cli({"check", path}).exitCode, 0);
    // A missing path is a usage error (exit 2), distinct from a damaged file (exit 1).
    EXPECT_EQ(cli({"check"}).exitCode, 2);
}

TEST_F(CliProfileFilesTest, NewMakesTheEmptyImage) {
    const std::string path = file("empty.tpf");
    ASSERT_EQ(cli({"new", path}).exitCode, 0);
    // A new file is exactly one image long, and check accepts it.
    EXPECT_EQ(std::filesystem::file_size(path), kProfileImageBytes);
    const CtlResult checked = cli({"check", path});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    // A folder that does not exist makes `new` fail with exit 1.
    EXPECT_EQ(cli({"new", file("no/such/folder/x.tpf")}).exitCode, 1);
}

TEST_F(CliProfileFilesTest, ShowDescribesKeysAndMacros) {
    const std::string path = file("sample.tpf");
    auto sample = sampleProfile();
    ASSERT_TRUE(SaveWorkingProfile(*sample, path));

    const CtlResult text = cli({"show", path});
    ASSERT_EQ(text.exitCode, 0) << text.output;
    // Profile p is labelled "Profile p+1" for the window, and keys appear in slot order: Tab
    // (0x0F) before F1 (0x3B), although F1 was assigned first.
    for (const char* line :
         {"profile 0 (window: Profile 1):\n  Esc: key Left Ctrl\n  A: macro 2 \"Combo\"\n",
          "profile 1 (window: Profile 2):\n  Tab: keyboard function \"Switch profile\"\n"
          "  F1: media Mute\n",
          "profile 2 (window: Profile 3):\n  B: disabled\n",
          "  2 \"Combo\": repeat 3, 4 actions\n    Left Ctrl press, then wait 20 ms\n"}) {
        EXPECT_NE(text.output.find(line), std::string::npos) << line << "\n---\n" << text.output;
    }

    const CtlResult json = cli({"show", "--json", path});
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const auto document = nlohmann::json::parse(json.output);
    EXPECT_EQ(document["format"], "tessera-profile");
    // Esc has the lowest slot in profile 0, so it comes first; value 29 is the 0x01D assigned to
    // it.
    EXPECT_EQ(document["profiles"][0]["keys"][0],
              nlohmann::json::parse(R"({"slot": 1, "key": "Esc", "kind": "key", "kindCode": 2,
                                        "value": 29, "aux": 0, "target": "Left Ctrl"})"));
    EXPECT_EQ(document["macros"][1]["name"], "Combo");
    EXPECT_EQ(document["macros"][1]["cycles"], 3);
    EXPECT_EQ(document["macros"][1]["actions"][0],
              nlohmann::json::parse(R"({"keyCode": 29, "key": "Left Ctrl", "action": "press",
                                        "delayMs": 20})"));
    // An unknown option is a usage error with exit 2.
    EXPECT_EQ(cli({"show", path, "--xml"}).exitCode, 2);
}

}  // namespace
}  // namespace tessera::test
