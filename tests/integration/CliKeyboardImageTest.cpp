// tessera-cli against a keyboard whose memory is damaged or whose writes are refused midway:
// a write that fails is reported as failed and the keyboard keeps what it held, and no
// command ever writes emptied key maps or macros, or replaces a file with a partial capture,
// without a question.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "DeviceLinkFixture.h"
#include "core/macros/MacroStream.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileFile.h"

namespace tessera::test {
namespace {

constexpr int kEnd = 2, kWriteKeymap = 8, kWriteMacro = 10;

class CliKeyboardImageTest : public DeviceLinkFixture {
  protected:
    void SetUp() override {
        Registry::forCurrentUser().writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        DeviceLinkFixture::SetUp();
        if (HasFatalFailure()) return;
        // Three macros whose stream takes a dozen chunks, and G1 playing the first.
        auto seed = std::make_unique<WorkingProfile>();
        for (const char16_t* name : {u"One", u"Two", u"Three"}) {
            MacroRecord macro;
            macro.name = name;
            macro.number = static_cast<std::uint16_t>(seed->macros.size() + 1);
            for (int i = 0; i < 50; ++i) {
                macro.actions.push_back({20, 0x01E, static_cast<std::uint16_t>(i % 2)});
            }
            seed->macros.push_back(macro);
        }
        seed->entries[256] = {KIND_MACRO, 0, 1, 1, 0};
        const std::string path = env.dir().file("seed.tpf");
        ASSERT_TRUE(SaveWorkingProfile(*seed, path));
        ASSERT_EQ(cli({"restore", path}).exitCode, 0);
        const std::size_t streamBytes = streamSizes(seed->macros).withNames;
        ASSERT_GT(streamBytes, 10 * 56u);
        vkbd->clearTrace();
    }

    CtlResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }

    // Everything the keyboard remembers, as vkbd dumps it.
    std::string memory() const {
        return vkbd->ctl({"dump", "layers"}).output + vkbd->ctl({"dump", "macro"}).output;
    }

    int requestsOf(int command) const {
        const std::vector<int> sent = commands();
        return static_cast<int>(std::count(sent.begin(), sent.end(), command));
    }

    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CliKeyboardImageTest, MacroWriteRefusedHalfwayIsAFailureAndChangesNothing) {
    const std::string before = memory();
    // The third macro chunk is refused on all three attempts.
    ASSERT_EQ(vkbd->ctl({"at", "a", "3", "status", "ff", "3"}).exitCode, 0);
    const CtlResult result = cli({"key", "A", "key", "B"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_EQ(requestsOf(kWriteMacro), 2 + 3);  // nothing after the refused chunk
    EXPECT_EQ(requestsOf(kWriteKeymap), 0);
    EXPECT_EQ(requestsOf(kEnd), 0);  // the frame is never ended, so never committed
    EXPECT_TRUE(memory() == before);
}

// Each damage of the keyboard's memory, under each command that writes: the command says
// what it could not read and writes nothing, and a file it would replace stays as it was.
TEST_F(CliKeyboardImageTest, DamagedMemoryIsNeverSilentlyOverwritten) {
    const std::string seedFile = env.dir().file("seed.tpf");
    const std::string goodBackup = env.dir().file("good.tpf");
    ASSERT_EQ(cli({"capture", goodBackup}).exitCode, 0);
    const std::string good = fileText(goodBackup);
    struct Damage {
        const char* what;
        std::vector<std::string> ctl;  // applied right before the command
        bool persistent;               // poked into memory (restored after), else one-shot
    };
    // The first block starts at 16 + 2 x 3 = 22: action count at 22, name length at 25.
    const Damage damages[] = {
        {"header's first two bytes zeroed", {"poke", "macro", "0", "0000"}, true},
        {"whole header blank while G1 plays a macro",
         {"poke", "macro", "0", "00000000000000000000000000000000"},
         true},
        {"a block overrunning the stream", {"poke", "macro", "16", "0004"}, true},
        {"a name length past the end", {"poke", "macro", "19", "c8"}, true},
        {"a layer chunk unreadable", {"at", "7", "2", "status", "ff", "3"}, false},
    };
    const std::vector<std::vector<std::string>> writers = {
        {"key", "A", "key", "B"}, {"macros", "remove", "Two"}, {"restore", seedFile},
        {"capture", goodBackup},  {"backup", goodBackup},
    };
    const std::string healthy = memory();
    for (const Damage& damage : damages) {
        for (const auto& command : writers) {
            SCOPED_TRACE(std::string(damage.what) + " / " + command[0]);
            ASSERT_EQ(vkbd->ctl(damage.ctl).exitCode, 0);
            const std::string before = memory();
            vkbd->clearTrace();
            const CtlResult result = cli(command);
            EXPECT_EQ(result.exitCode, 1) << result.output;
            EXPECT_EQ(requestsOf(kWriteMacro) + requestsOf(kWriteKeymap), 0) << result.output;
            EXPECT_TRUE(memory() == before);
            EXPECT_TRUE(fileText(goodBackup) == good);
            ASSERT_EQ(vkbd->ctl({"clear-faults"}).exitCode, 0);
            if (damage.persistent) {
                ASSERT_EQ(cli({"restore", "--force", seedFile}).exitCode, 0);
                ASSERT_TRUE(memory() == healthy);
            }
        }
    }
}

TEST_F(CliKeyboardImageTest, BlankMacroAreaWithoutMacroKeysHoldsNoMacros) {
    // A keyboard that never had macros: its key writes need no question.
    const std::string empty = env.dir().file("empty.tpf");
    ASSERT_TRUE(NewProfileImage(empty));
    ASSERT_EQ(cli({"restore", empty}).exitCode, 0);
    ASSERT_EQ(vkbd->ctl({"poke", "macro", "0", "00000000000000000000000000000000"}).exitCode, 0);
    vkbd->clearTrace();
    const CtlResult result = cli({"key", "A", "key", "B"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(requestsOf(kWriteKeymap), 7);
}

}  // namespace
}  // namespace tessera::test
