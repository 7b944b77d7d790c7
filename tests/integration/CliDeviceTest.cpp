/*
 * Runs the tessera-cli program as a separate process against a virtual keyboard, inside an
 * environment the fixture sets up afresh for each test. The tests check the printed text and the
 * exit code: 0 on success, 1 when the keyboard or device library cannot be reached, and 2 with the
 * usage text for bad arguments. They also check, through the keyboard's trace, which commands the
 * program sent and in what order. Profile switches are confirmed both by the program and by asking
 * the keyboard's own control interface.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"

namespace tessera::test {
namespace {

class CliDeviceTest : public ::testing::Test {
  protected:
    // Puts the program path in front of the arguments, so callers pass only what follows the
    // program name.
    CtlResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }

    IsolatedEnvironment env;
};

TEST_F(CliDeviceTest, InfoAndProfile) {
    VkbdProcess vkbd(env.root());
    ASSERT_TRUE(vkbd.running()) << vkbd.startError();

    const CtlResult info = cli({"info"});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_EQ(info.output,
              "firmware: 0x0105\nactive-profile: 0 (window: Profile 1)\nmacro-capacity: 4096\n"
              "effects: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 20\n");

    // The connection is read first: default layer, then the information block.
    std::vector<int> commands;
    // Only lines of kind '>' are kept, and their command numbers are compared in order.
    for (const TraceLine& line : vkbd.trace()) {
        if (line.kind == '>') commands.push_back(line.command());
    }
    EXPECT_EQ(commands, (std::vector<int>{15, 15, 15, 15, 15, 15, 15, 3}));

    // Profiles are counted from 0, while the window names count from 1: profile 2 is "Profile 3".
    const CtlResult switched = cli({"profile", "2"});
    EXPECT_EQ(switched.exitCode, 0) << switched.output;
    EXPECT_EQ(switched.output, "active-profile: 2 (window: Profile 3)\n");
    EXPECT_EQ(cli({"profile"}).output, "active-profile: 2 (window: Profile 3)\n");
    // Asks the virtual keyboard itself, so the switch is seen to reach the device and not just the
    // program's output.
    EXPECT_NE(vkbd.ctl({"status"}).output.find("active-profile: 2"), std::string::npos);
    EXPECT_EQ(cli({"--profile", "1", "info"}).exitCode, 0);
}

TEST_F(CliDeviceTest, FailuresExitWithOneAndSayWhy) {
    {
        // No VkbdProcess runs in this block, so the program finds no keyboard.
        const CtlResult none = cli({"info"});
        EXPECT_EQ(none.exitCode, 1);
        EXPECT_NE(none.output.find("no keyboard"), std::string::npos) << none.output;
    }
    // A copy of the tool without the device library next to it.
    const std::string lonely = env.dir().folder("lonely") + "/tessera-cli";
    // The copy sits in a folder on its own, so loading libnexlink.so fails and the message must
    // name it.
    std::filesystem::copy_file(programFolder() + "/tessera-cli", lonely);
    const CtlResult missing = runProgram({lonely, "info"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("libnexlink.so"), std::string::npos) << missing.output;
}

TEST_F(CliDeviceTest, BadUsageExitsWithTwoAndShowsUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--profile"},
        {"--profile", "3", "info"},
        {"--colour", "info"},
        {"info", "extra"},
        {"profile", "7"},
        {"profile", "1", "2"},
    };
    for (const auto& args : cases) {
        // Joins the arguments into a label, so a failed case can be recognised in the assertion
        // output.
        std::string name;
        for (const std::string& a : args) name += a + " ";
        const CtlResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2) << name << result.output;
        EXPECT_NE(result.output.find("Usage: tessera-cli"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace tessera::test
