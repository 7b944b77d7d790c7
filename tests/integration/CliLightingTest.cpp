// tessera-cli's lighting commands against a real virtual keyboard: what reaches the wire,
// what the output says, and that nothing is reported done that was not sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"

namespace tessera::test {
namespace {

// What a command says on stderr after sending key colours, which it cannot read back.
const std::string kColoursUnchecked =
    "tessera-cli: note: the keyboard cannot give its key colours back, so they were sent but "
    "not checked\n";

// Runs tessera-cli against the virtual keyboard and counts each kind of request by its Command
// value.
class CliLightingTest : public DeviceLinkFixture {
  protected:
    CtlResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }
    int requestsOf(Command command) const {
        const std::vector<int> sent = commands();
        // The trace holds commands as int, so the enum is cast before counting.
        return static_cast<int>(std::count(sent.begin(), sent.end(), static_cast<int>(command)));
    }
};

TEST_F(CliLightingTest, EffectThatWritesNothingFailsWithTheReason) {
    struct Case {
        std::string effects;  // what the keyboard lists
        std::string effect;
        int exitCode;
        std::string message;
        int paramWrites;
    };
    // The effect list is changed on the virtual keyboard for each case: effect 19 is refused with
    // a different reason under each list, and effect 20 succeeds with exactly one parameter write.
    const Case cases[] = {
        {"1,2,3,14", "19", 1, "the keyboard does not offer effect 19", 0},
        {"1,2,13,14", "19", 1, "effect 19 cannot be selected: the keyboard lists it, but", 0},
        {"1,2,13,14", "20", 0, "effect: 20", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects + " / " + c.effect);
        // Set before the trace is cleared, so the info command's traffic is not counted.
        ASSERT_EQ(vkbd->ctl({"info", "effects", c.effects}).exitCode, 0);
        vkbd->clearTrace();
        const CtlResult result = cli({"lighting", "effect", c.effect});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(requestsOf(Command::WriteParam), c.paramWrites);
    }
}

TEST_F(CliLightingTest, OutputSaysWhatWasSentAndInJson) {
    // Turning multicolor on first lets the next command show that setting a colour turns it off.
    ASSERT_EQ(cli({"lighting", "multicolor", "on"}).exitCode, 0);
    const CtlResult colour = cli({"lighting", "color", "FF8000"});
    ASSERT_EQ(colour.exitCode, 0) << colour.output;
    EXPECT_EQ(colour.output,
              "color: ff8000\nmulticolor: off (turned off: the effect now shows this colour)\n");

    const auto lighting = nlohmann::json::parse(cli({"lighting", "--json"}).output);
    EXPECT_EQ(lighting["color"], "ff8000");
    EXPECT_EQ(lighting["multicolor"], false);
    // windowProfile is the active profile plus one; the active profile here is 0.
    EXPECT_EQ(lighting["windowProfile"], 1);

    ASSERT_EQ(cli({"lighting", "brightness", "3"}).exitCode, 0);
    vkbd->clearTrace();
    // Setting the value it already holds sends nothing and says so.
    const CtlResult same = cli({"lighting", "brightness", "3"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.output, "brightness: 3 (already set; nothing sent)\n");
    EXPECT_EQ(requestsOf(Command::WriteParam), 0);

    const auto info = nlohmann::json::parse(cli({"info", "--json"}).output);
    EXPECT_EQ(info["firmwareText"], "0x0105");
    EXPECT_EQ(info["macroCapacity"], 4096);
    EXPECT_EQ(info["effects"].size(), 19u);
    const auto profile = nlohmann::json::parse(cli({"profile", "1", "--json"}).output);
    // After selecting profile 1, windowProfile is 2.
    EXPECT_EQ(profile, nlohmann::json::parse(R"({"activeProfile": 1, "windowProfile": 2})"));
}

// The direction by the words the panel's pictures show: left and right, up and down for
// effect 12, outward and inward for effect 18; the output names it as the effect does.
TEST_F(CliLightingTest, DirectionWordsOfEachEffect) {
    struct Case {
        int effect;
        std::string word;
        std::string shown;
        int direction;  // byte 3
    };
    // Byte 3 is 0x00 for right, down and inward and 0xFF for the others; with effect 12, "right"
    // is taken as down, the same 0x00, and is shown in the effect's own word.
    const Case cases[] = {
        {1, "right", "right", 0x00},    {1, "left", "left", 0xFF},
        {12, "down", "down", 0x00},     {12, "up", "up", 0xFF},
        {18, "inward", "inward", 0x00}, {18, "outward", "outward", 0xFF},
        {12, "right", "down", 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The effect is chosen first, since the words accepted and shown depend on it.
        ASSERT_EQ(cli({"lighting", "effect", std::to_string(c.effect)}).exitCode, 0);
        const CtlResult result = cli({"lighting", "direction", c.word});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        // Position 0: the output must begin with the direction line.
        EXPECT_EQ(result.output.find("direction: " + c.shown), 0u) << result.output;
        const auto lighting = nlohmann::json::parse(cli({"lighting", "--json"}).output);
        EXPECT_EQ(lighting["direction"], c.shown);
    }
    const CtlResult bad = cli({"lighting", "direction", "sideways"});
    // An unknown word is an argument error, and the message lists the words each effect takes.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("up, down for effect 12; outward, inward for effect 18"),
              std::string::npos)
        << bad.output;
}

TEST_F(CliLightingTest, PaintAndUserModeNames) {
    // Before the user-defined effect is chosen, painting is refused with exit 1.
    const CtlResult early = cli({"paint", "A", "ff0000"});
    EXPECT_EQ(early.exitCode, 1);
    EXPECT_NE(early.output.find("user-defined effect only"), std::string::npos) << early.output;

    ASSERT_EQ(cli({"lighting", "effect", "20"}).exitCode, 0);
    const PathTable paths = PathTable::forExecutable(programFolder() + "/tessera-cli");
    // Creates the user-mode files that the paint and rename commands change.
    ASSERT_TRUE(seedUserModeFiles(paths));
    const UserModeSettings before = UserModeFile::ofProfile(paths, 0).settings(0);
    vkbd->clearTrace();
    const CtlResult painted = cli({"paint", "a", "FF0000"});
    ASSERT_EQ(painted.exitCode, 0) << painted.output;
    // The note comes before the paint line, so the captured output holds the stderr note ahead of
    // the command's normal output.
    EXPECT_EQ(painted.output, kColoursUnchecked + "paint: a ff0000\n");
    std::vector<TraceLine> colourWrites;
    for (TraceLine& line : requests()) {
        if (line.command() == static_cast<int>(Command::WriteColors)) colourWrites.push_back(line);
    }
    ASSERT_EQ(colourWrites.size(), 1u);
    // One key's colour: a length of 3, with the red, green and blue bytes at offsets 8 to 10.
    EXPECT_EQ(lengthOf(colourWrites[0]), 3);
    EXPECT_EQ(std::vector<std::uint8_t>(colourWrites[0].bytes.begin() + 8,
                                        colourWrites[0].bytes.begin() + 11),
              (std::vector<std::uint8_t>{0xFF, 0x00, 0x00}));
    // The user's own paint colour and tool stay as they were.
    const UserModeSettings after = UserModeFile::ofProfile(paths, 0).settings(0);
    // Painting a key through the CLI leaves the stored paint colour and tool unchanged.
    EXPECT_EQ(after.paintColour, before.paintColour);
    EXPECT_EQ(after.tool, before.tool);

    struct Bad {
        std::vector<std::string> args;
        std::string message;
    };
    const Bad bad[] = {
        {{"paint", "Nope", "ff0000"}, "KEY: \"Nope\" is not the name of a key"},
        {{"paint", "A", "red"}, "is not a colour RRGGBB"},
        {{"paint", "G1", "ff0000"}, "has no colour of its own"},
        {{"user-mode", "3", "--name", "two\nlines"}, "a mode's name is one line"},
        // The file gives back 259 characters; a longer name is refused before anything.
        {{"user-mode", "3", "--name", std::string(260, 'n')},
         "a mode's name is at most 259 characters"},
    };
    for (const Bad& b : bad) {
        vkbd->clearTrace();
        const CtlResult result = cli(b.args);
        EXPECT_EQ(result.exitCode, 2) << b.message;
        EXPECT_NE(result.output.find(b.message), std::string::npos) << result.output;
        // Stricter than counting frames: not a single request may reach the keyboard.
        EXPECT_TRUE(requests().empty());
    }

    // The 260-character name refused above was not stored in mode 3.
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).names()[3].find("nnn"), std::string::npos);
    const std::string longest(259, 'n');
    // Exactly 259 characters is accepted and stored unchanged.
    const CtlResult atLimit = cli({"user-mode", "4", "--name", longest});
    EXPECT_EQ(atLimit.exitCode, 0) << atLimit.output;
    EXPECT_EQ(UserModeFile::ofProfile(paths, 0).names()[4], longest);

    // With --profile 2, the name goes into profile 2's file and mode 3 becomes its present mode,
    // and key colours are sent, hence the note in the output.
    const CtlResult renamed = cli({"--profile", "2", "user-mode", "3", "--name", "Evening"});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.output;
    EXPECT_EQ(renamed.output, kColoursUnchecked + "user-mode: 3 Evening\n");
    EXPECT_EQ(UserModeFile::ofProfile(paths, 2).names()[3], "Evening");
    EXPECT_EQ(UserModeFile::ofProfile(paths, 2).presentMode(), 3);
}

}  // namespace
}  // namespace tessera::test
