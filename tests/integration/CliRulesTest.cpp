// tessera-cli rules: editing the application rules file, and refusing a bad one untouched.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/IsolatedEnvironment.h"
#include "support/VkbdProcess.h"

namespace tessera::test {
namespace {

class CliRulesTest : public ::testing::Test {
  protected:
    // Every call runs `tessera-cli rules ...` under the isolated environment.
    CtlResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {programFolder() + "/tessera-cli", "rules"});
        return runProgram(args);
    }
    // The rules file lives under the isolated config home, so the tests never touch the user's own
    // file.
    std::string rulesFile() const { return env.configHome() + "/tessera/app-rules.json"; }
    std::string fileText() const {
        std::ifstream in(rulesFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    IsolatedEnvironment env;
};

TEST_F(CliRulesTest, EditsTheRulesInOrder) {
    // Each step runs on the file the previous steps left: `--at 1` puts firefox first and shifts
    // xmessage and game.exe down to 2 and 3; `move 3 1` then brings game.exe from 3 to the top.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string listed;  // what `rules list` prints afterwards
    } steps[] = {
        {{"add", "xmessage", "2"},
         0,
         "paused: no\nfallback: leave as it is\n"
         "1: application xmessage -> profile 2\n"},
        {{"add", "--process", "game.exe", "1", "--mode", "3"},
         0,
         "paused: no\nfallback: leave as it is\n1: application xmessage -> profile 2\n"
         "2: process game.exe -> profile 1 mode 3\n"},
        {{"add", "firefox", "0", "--title", "*Tube*", "--at", "1"},
         0,
         "paused: no\nfallback: leave as it is\n1: application firefox title *Tube* -> profile 0\n"
         "2: application xmessage -> profile 2\n3: process game.exe -> profile 1 mode 3\n"},
        {{"move", "3", "1"},
         0,
         "paused: no\nfallback: leave as it is\n1: process game.exe -> profile 1 mode 3\n"
         "2: application firefox title *Tube* -> profile 0\n3: application xmessage -> profile "
         "2\n"},
        {{"remove", "2"},
         0,
         "paused: no\nfallback: leave as it is\n1: process game.exe -> profile 1 mode 3\n"
         "2: application xmessage -> profile 2\n"},
        {{"fallback", "1"},
         0,
         "paused: no\nfallback: 1 (window: Profile 2)\n1: process game.exe -> profile 1 mode 3\n"
         "2: application xmessage -> profile 2\n"},
        {{"pause"},
         0,
         "paused: yes\nfallback: 1 (window: Profile 2)\n1: process game.exe -> profile 1 mode 3\n"
         "2: application xmessage -> profile 2\n"},
        {{"resume"},
         0,
         "paused: no\nfallback: 1 (window: Profile 2)\n1: process game.exe -> profile 1 mode 3\n"
         "2: application xmessage -> profile 2\n"},
        // Refused: numbers out of range and a title on a process rule change nothing.
        {{"remove", "3"}, 2, ""},
        {{"move", "1", "0"}, 2, ""},
        {{"add", "x", "3"}, 2, ""},
        {{"add", "--process", "x", "1", "--title", "t"}, 2, ""},
        {{"fallback", "none"},
         0,
         "paused: no\nfallback: leave as it is\n1: process game.exe -> profile 1 mode 3\n"
         "2: application xmessage -> profile 2\n"},
    };
    // Holds the last expected listing; a refused step has an empty `listed` and must leave the
    // listing it found unchanged.
    std::string listed;
    for (const auto& step : steps) {
        const CtlResult result = cli(step.args);
        EXPECT_EQ(result.exitCode, step.exitCode) << step.args.front() << ": " << result.output;
        if (!step.listed.empty()) listed = step.listed;
        EXPECT_EQ(cli({"list"}).output, listed) << step.args.front();
    }
    // `list --json` prints the file's exact bytes.
    const CtlResult json = cli({"list", "--json"});
    EXPECT_EQ(json.output, fileText());
}

TEST_F(CliRulesTest, BadFileIsNamedAndLeftAlone) {
    ASSERT_EQ(cli({"add", "xmessage", "2"}).exitCode, 0);
    const std::string bad = R"({"rules": [{"application": "a", "profile": 7}]})";
    // Overwrites the rules file that the add created, with profile 7 out of the 0 to 2 range.
    std::ofstream(rulesFile()) << bad;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"add", "b", "1"}, {"pause"}}) {
        const CtlResult result = cli(args);
        // A read-only command and two editing commands each fail on the bad file instead of
        // replacing it.
        EXPECT_EQ(result.exitCode, 1) << args.front();
        EXPECT_NE(result.output.find(rulesFile() + " has rule 1, which needs a profile 0, 1 or 2"),
                  std::string::npos)
            << result.output;
        // The file is left exactly as written, byte for byte.
        EXPECT_EQ(fileText(), bad);
    }
}

}  // namespace
}  // namespace tessera::test
