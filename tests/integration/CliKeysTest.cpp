// tessera-cli key, macros and profiles against a real virtual keyboard: what each command
// leaves on the keyboard (read back through capture), one transaction per change, bad
// arguments without traffic, and a damaged macro area never overwritten unasked.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/device/DeviceResult.h"
#include "core/macros/MacroStream.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileFile.h"
#include "support/WireCommands.h"

namespace tessera::test {
namespace {

// Runs tessera-cli as a separate process against the virtual keyboard that DeviceLinkFixture
// starts, and counts the requests that reach it.
class CliKeysTest : public DeviceLinkFixture {
  protected:
    void SetUp() override {
        Registry::forCurrentUser().writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        DeviceLinkFixture::SetUp();
        // A fatal failure in the base SetUp leaves no keyboard to seed, so seeding stops there.
        if (HasFatalFailure()) return;
        // Two macros on the keyboard to assign.
        auto seed = std::make_unique<WorkingProfile>();
        for (const char16_t* name : {u"Swap", u"Combo"}) {
            MacroRecord macro;
            macro.name = name;
            // Numbers follow the order of insertion, so Swap is macro 1 and Combo is macro 2.
            macro.number = static_cast<std::uint16_t>(seed->macros.size() + 1);
            macro.actions = {{50, 0x01E, 0}, {50, 0x01E, 1}};
            seed->macros.push_back(macro);
        }
        const std::string path = env.dir().file("seed.tpf");
        ASSERT_TRUE(SaveWorkingProfile(*seed, path));
        // restore puts the seed on the keyboard, so every test starts with these two macros and
        // the seed's key maps.
        const CtlResult restored = cli({"restore", path});
        ASSERT_EQ(restored.exitCode, 0) << restored.output;
        // The seeding traffic is dropped, so each test counts only the requests of its own
        // commands.
        vkbd->clearTrace();
    }

    CtlResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }

    // The keyboard's key maps and macros as capture reads them.
    std::unique_ptr<WorkingProfile> keyboard() {
        // Each call overwrites the same capture file.
        const std::string path = env.dir().file("now.tpf");
        const CtlResult captured = cli({"capture", path});
        // EXPECT and not ASSERT: gtest's ASSERT macros can only be used in functions that return
        // void.
        EXPECT_EQ(captured.exitCode, 0) << captured.output;
        auto profile = std::make_unique<WorkingProfile>();
        EXPECT_TRUE(LoadWorkingProfile(*profile, path));
        return profile;
    }

    int framesSent() const {
        const std::vector<int> sent = commands();
        // Counts the begin requests, one for each transaction, so a single change must show
        // exactly 1 and a refused command 0.
        return static_cast<int>(std::count(sent.begin(), sent.end(), kBegin));
    }
};

TEST_F(CliKeysTest, KeyAssignsAsTheEditorInOneTransaction) {
    struct Case {
        std::vector<std::string> args;
        // For example, 512 + 0x30 is profile 1's slot 0x30, the entry the --profile 1 case writes.
        std::size_t index;  // profile * 512 + slot
        KeyEntry entry;     // as it reads back: the keyboard keeps no repeat count in aux
        std::string line;
    };
    // Cases run in order on one keyboard: "A key A" stores default, which resets the A that the
    // first case set to B; the G1 entries keep aux 0x0301 whether they play a macro or are reset
    // to default, and the repeat count 5 lands on the macro (macros[1].cycles), not on the entry.
    const Case cases[] = {
        {{"key", "A", "key", "B"}, 0x1E, {KIND_KEY, 0, 0x030, 0, 0}, "A: key B"},
        {{"key", "f1", "mouse", "left"}, 0x3B, {KIND_KEY, 0, 0x171, 0, 0}, "F1: key "},
        {{"key", "0x001", "media", "7"}, 0x01, {KIND_MEDIA, 0, 7, 0, 0}, "Esc: media Mute"},
        {{"key", "Tab", "function", "3"},
         0x0F,
         {KIND_FUNCTION, 0, 3, 0, 0},
         "Tab: keyboard function"},
        {{"key", "G1", "macro", "Combo", "5"},
         256,
         {KIND_MACRO, 0x0301, 2, 0, 0},
         "G1: macro 2 \"Combo\""},
        {{"key", "C", "macro", "swap"}, 0x2E, {KIND_MACRO, 0, 1, 0, 0}, "C: macro 1 \"Swap\""},
        {{"--profile", "1", "key", "B", "key", "A"},
         512 + 0x30,
         {KIND_KEY, 0, 0x01E, 0, 0},
         "profile 1 (window: Profile 2): B: key A"},
        {{"key", "A", "key", "A"}, 0x1E, {KIND_DEFAULT, 0, 0, 0, 0}, "A: default"},
        {{"key", "G1", "default"}, 256, {KIND_DEFAULT, 0x0301, 0, 0, 0}, "G1: default"},
    };
    for (const Case& c : cases) {
        // For the --profile case the trace reads "1 key", since args[1] and args[2] are then the
        // option's value and the command.
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        vkbd->clearTrace();
        const CtlResult result = cli(c.args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
        // Counted before keyboard() runs capture, so capture's own traffic is not included.
        EXPECT_EQ(framesSent(), 1);
        // Read back through a separate capture, so the check covers what the keyboard holds, not
        // what the command printed.
        EXPECT_EQ(keyboard()->entries[c.index], c.entry);
    }
    auto now = keyboard();
    // Combo's repeat count was set by the "G1 macro Combo 5" case.
    EXPECT_EQ(now->macros[1].cycles, 5);  // the repeat count is the macro's too
    // Assigning macros adds none and removes none.
    EXPECT_EQ(now->macros.size(), 2u);
    // Editing profile 1 with --profile leaves the active profile at 0.
    EXPECT_NE(cli({"profile"}).output.find("active-profile: 0"), std::string::npos);
}

TEST_F(CliKeysTest, BadKeyCommandsChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Exit code 2 is for arguments refused on their own; exit code 1 is for refusals that depend
    // on what the keyboard holds, such as a G15 with no position or a macro name it does not have.
    const Case cases[] = {
        {{"key", "A"}, 2, "ACTION is required"},
        {{"key", "Nope", "default"}, 2, "KEY: \"Nope\" is not the name of a key"},
        {{"key", "0x999", "default"}, 2, "KEY: \"0x999\" is not the code of a key"},
        {{"key", "A", "frob"}, 2, "ACTION: \"frob\" is not an action"},
        {{"key", "A", "mouse", "wheel"}, 2, "mouse needs left, right, middle, up or down"},
        {{"key", "A", "key", "G2"}, 2, "is a macro key"},
        // Keys the keyboard cannot send would go dead; a key without a position in the
        // keyboard's default layer (vkbd gives bank B's G15 none) cannot be assigned at all.
        {{"key", "A", "key", "Power"}, 2, "the keyboard cannot send Power"},
        {{"key", "F1", "key", "Sleep"}, 2, "the keyboard cannot send Sleep"},
        {{"key", "G15", "key", "B"}, 1, "has no position in the keyboard's key map"},
        {{"key", "A", "default", "now"}, 2, "default takes no value"},
        {{"key", "A", "macro", "Missing"}, 1, "no macro named \"Missing\""},
        {{"macros", "remove", "Missing"}, 1, "no macro named \"Missing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        vkbd->clearTrace();
        const CtlResult result = cli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // No transaction begins, even for the refusals that depend on the keyboard's contents.
        EXPECT_EQ(framesSent(), 0);
    }
    // The usage line shows ACTION as the words it is.
    EXPECT_NE(cli({"key", "A"}).output.find("Usage: tessera-cli key [OPTIONS] KEY ACTION...\n"),
              std::string::npos);
}

// Every number a command takes is read one way: decimal, or hexadecimal after 0x. What a
// command reports is what the keyboard then holds (read back by a second command).
TEST_F(CliKeysTest, EveryNumberIsReadOneWay) {
    // readBack names a second command whose output must contain held; an empty readBack skips that
    // check.
    struct Accepted {
        std::vector<std::string> args;
        std::string line;
        std::vector<std::string> readBack;
        std::string held;
    };
    // Decimal with leading zeros ("004", "00") and hexadecimal after 0x are both accepted, and the
    // value printed is the value that was stored.
    const Accepted accepted[] = {
        {{"lighting", "brightness", "0x3"}, "brightness: 3", {"lighting"}, "brightness: 3"},
        {{"lighting", "speed", "0x01"}, "speed: 1", {"lighting"}, "speed: 1"},
        {{"lighting", "choice", "0x2"}, "choice: 2", {"lighting"}, "choice: 2"},
        {{"lighting", "effect", "0x05"}, "effect: 5", {"lighting"}, "effect: 5"},
        {{"report-rate", "0x2"}, "report-rate: 2", {"lighting"}, "report-rate: 2"},
        {{"--profile", "0x2", "lighting", "brightness", "004"},
         "brightness: 4",
         {"--profile", "2", "lighting"},
         "brightness: 4"},
        {{"user-mode", "0x3"}, "user-mode: 3", {}, {}},
        {{"key", "0x01E", "key", "B"}, "A: key B", {"profiles"}, "A: key B"},
        {{"key", "A", "media", "0x7"}, "A: media Mute", {"profiles"}, "A: media Mute"},
        {{"key", "A", "function", "0xA"}, "A: keyboard function", {"profiles"}, "A: keyboard"},
        {{"key", "A", "macro", "Swap", "0x10"}, "repeat 16", {"macros"}, "repeat 16"},
        {{"profile", "0x1"}, "active-profile: 1", {"profile"}, "active-profile: 1"},
        {{"profile", "00"}, "active-profile: 0", {"profile"}, "active-profile: 0"},
    };
    // Cases run in order on one keyboard, so later read-backs see the earlier changes.
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.line);
        const CtlResult result = cli(c.args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
        // user-mode has no read-back here, so only its own output is checked.
        if (c.readBack.empty()) continue;
        const CtlResult held = cli(c.readBack);
        EXPECT_NE(held.output.find(c.held), std::string::npos) << held.output;
    }

    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    // 4294967296 is one past the largest 32-bit unsigned value and must be refused rather than
    // wrapped to 0; signs, spaces, fractions and a bare "0x" are refused too.
    const Refused refused[] = {
        {{"lighting", "brightness", "3x"}, "\"3x\" is not a number 0..4"},
        {{"lighting", "brightness", "5"}, "\"5\" is not a number 0..4"},
        {{"lighting", "brightness", "4294967296"}, "is not a number 0..4"},
        {{"lighting", "speed", "-1"}, "\"-1\" is not a number 0..4"},
        {{"lighting", "speed", "+1"}, "\"+1\" is not a number 0..4"},
        {{"lighting", "speed", " 1"}, "is not a number 0..4"},
        {{"lighting", "speed", "1.0"}, "\"1.0\" is not a number 0..4"},
        {{"lighting", "choice", "0x4"}, "\"0x4\" is not a number 0..3"},
        {{"lighting", "effect", "0"}, "\"0\" is not a number 1..255"},
        {{"lighting", "effect", "0x"}, "\"0x\" is not a number 1..255"},
        {{"report-rate", "0xG"}, "\"0xG\" is not a number 0..3"},
        {{"user-mode", "10"}, "\"10\" is not a number 0..9"},
        {{"--profile", "3", "lighting"}, "\"3\" is not a number 0..2"},
        {{"profile", "0x3"}, "\"0x3\" is not a number 0..2"},
        {{"key", "A", "media", "18"}, "media: \"18\" is not a number 0..17"},
        {{"key", "A", "function", "0xB"}, "function: \"0xB\" is not a number 0..10"},
        {{"key", "A", "macro", "Swap", "0"}, "REPEAT: \"0\" is not a number 1..255"},
        {{"key", "A", "macro", "Swap", "256"}, "REPEAT: \"256\" is not a number 1..255"},
        {{"key", "0x10000", "default"}, "\"0x10000\" is not the code of a key"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.message);
        vkbd->clearTrace();
        const CtlResult result = cli(c.args);
        // Every refusal here is an argument error with exit 2, made before any transaction.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(framesSent(), 0);
    }
}

// Two macros of one name: a command naming it picks neither and lists both.
TEST_F(CliKeysTest, DuplicateMacroNamesAreRefused) {
    auto seed = std::make_unique<WorkingProfile>();
    for (std::uint16_t n = 1; n <= 3; ++n) {
        MacroRecord macro;
        // Macros 1 and 3 are both "Twin" and macro 2 is "twin", so an exact match on "Twin" is
        // ambiguous, "TWIN" matches all three only when case is ignored, and "twin" matches
        // exactly one.
        macro.name = n == 2 ? u"twin" : u"Twin";
        macro.number = n;
        macro.actions = {{50, 0x01E, 0}, {50, 0x01E, 1}};
        seed->macros.push_back(macro);
    }
    const std::string path = env.dir().file("twins.tpf");
    ASSERT_TRUE(SaveWorkingProfile(*seed, path));
    // Replaces the fixture's Swap and Combo with the three twins.
    ASSERT_EQ(cli({"restore", path}).exitCode, 0);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"key", "A", "macro", "Twin"}, "more than one macro is named \"Twin\" (numbers 1, 3)"},
        {{"macros", "remove", "TWIN"},
         "more than one macro is named \"TWIN\" in other letter cases (numbers 1, 2, 3)"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        vkbd->clearTrace();
        const CtlResult result = cli(args);
        // Ambiguous names fail with 1 and list the matching numbers.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
        EXPECT_EQ(framesSent(), 0);
    }
    // The one spelled "twin" is found.
    EXPECT_EQ(cli({"key", "A", "macro", "twin"}).exitCode, 0);
}

TEST_F(CliKeysTest, MacrosListAndRemoveResetTheKeysThatPlayedIt) {
    ASSERT_EQ(cli({"key", "A", "macro", "Swap"}).exitCode, 0);
    // --profile 2 assigns profile 2's G1, which sits at entry 1024 + 256.
    ASSERT_EQ(cli({"--profile", "2", "key", "G1", "macro", "Swap"}).exitCode, 0);
    ASSERT_EQ(cli({"key", "B", "macro", "Combo"}).exitCode, 0);

    const CtlResult listed = cli({"macros"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // The listing names every key that plays the macro, across all profiles.
    EXPECT_NE(
        listed.output.find("1 \"Swap\": repeat 1, 2 actions; used by profile 0 A, profile 2 G1"),
        std::string::npos)
        << listed.output;

    const CtlResult profiles = cli({"profiles"});
    // Profile n is shown as "window: Profile n+1", and the active profile is marked.
    EXPECT_NE(profiles.output.find("profile 0 (window: Profile 1), active: 2 keys assigned\n"
                                   "  A: macro 1 \"Swap\"\n  B: macro 2 \"Combo\"\n"),
              std::string::npos)
        << profiles.output;
    EXPECT_NE(profiles.output.find("profile 1 (window: Profile 2): 0 keys assigned"),
              std::string::npos);

    vkbd->clearTrace();
    // Removing Swap must also reset both keys that played it, in the same transaction.
    const CtlResult removed = cli({"macros", "remove", "Swap"});
    ASSERT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_NE(removed.output.find("back to default: profile 0 A, profile 2 G1"), std::string::npos)
        << removed.output;
    EXPECT_EQ(framesSent(), 1);
    auto now = keyboard();
    // Only Combo is left, now at macros[0].
    ASSERT_EQ(now->macros.size(), 1u);
    EXPECT_EQ(now->macros[0].name, u"Combo");
    // Profile 0's A, entry 0x1E.
    EXPECT_EQ(now->entries[0x1E].kind, KIND_DEFAULT);
    EXPECT_EQ(now->entries[1024 + 256].kind, KIND_DEFAULT);
    // B now plays the first macro of the stream: Combo, number 1 after the removal.
    EXPECT_EQ(now->entries[0x30].kind, KIND_MACRO);
}

// A keyboard whose macro area is damaged (a name-length byte of 200 runs the block past the
// stream's end): commands that write the macro area refuse, and nothing reaches the keyboard.
TEST_F(CliKeysTest, DamagedMacroAreaIsNeverOverwrittenUnasked) {
    MacroRecord macro;
    macro.name = u"Kept";
    macro.number = 1;
    macro.actions = {{50, 0x01E, 0}, {50, 0x01E, 1}};
    // The stream is encoded directly so it can be damaged before it is written, which the CLI
    // itself would not write.
    std::vector<std::uint8_t> stream = *encodeMacroStream(std::vector<MacroRecord>{macro}, true);
    // Bytes 16 and 17 hold the first block's offset, little-endian; the byte at offset + 3 is the
    // block's name length.
    const std::size_t block = stream[16] | (stream[17] << 8);
    stream[block + 3] = 200;
    {
        // The lock is held for the whole begin–write–end sequence; the inner scope releases it
        // before any CLI process runs.
        const auto sequence = link->lockSequence();
        // Written through the link directly, so none of the CLI's checks stand between the damaged
        // stream and the keyboard.
        ASSERT_EQ(cmdBeginConfig(*link), kDeviceOk);
        ASSERT_EQ(cmdWriteMacro(*link, stream.data(), static_cast<std::uint32_t>(stream.size())),
                  kDeviceOk);
        ASSERT_EQ(cmdEndConfig(*link), kDeviceOk);
    }
    // Listing says the macros are unknown rather than counting none.
    for (const char* command : {"macros", "profiles"}) {
        SCOPED_TRACE(command);
        const CtlResult listed = cli({command});
        EXPECT_EQ(listed.exitCode, 1);
        EXPECT_NE(listed.output.find("macro area could not be read"), std::string::npos)
            << listed.output;
        // Reporting "macros: 0" would make a damaged area look empty, so that text must be absent.
        EXPECT_EQ(listed.output.find("macros: 0"), std::string::npos) << listed.output;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"key", "A", "key", "B"},
          std::vector<std::string>{"macros", "remove", "Kept"}}) {
        SCOPED_TRACE(args[0]);
        vkbd->clearTrace();
        const CtlResult result = cli(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find("macros"), std::string::npos) << result.output;
        // Both commands refuse before a transaction begins.
        EXPECT_EQ(framesSent(), 0);
    }
    std::vector<std::uint8_t> area(stream.size());
    // The raw area read back matches the damaged stream byte for byte, so no command rewrote it.
    ASSERT_EQ(cmdReadMacro(*link, area.data(), static_cast<std::uint32_t>(area.size())), kDeviceOk);
    EXPECT_EQ(area, stream);
}

}  // namespace
}  // namespace tessera::test
