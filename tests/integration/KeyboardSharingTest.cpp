// Two programs, one keyboard: command-line calls of several kinds while another process keeps
// reading the keyboard (its lighting state, framed, and its key maps and macros), each at
// 50 ms a report. On a real keyboard, and through the hidapi double, every process with the
// node open receives every reply. Each call must succeed, or fail cleanly and change
// nothing; what each reports must be what the keyboard then holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/lighting/LightingRecord.h"
#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"
#include "support/VkbdMemory.h"
#include "support/VkbdProcess.h"

namespace tessera::test {
namespace {

std::string cliPath() {
    return programFolder() + "/tessera-cli";
}

CtlResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), cliPath());
    return runProgram(args);
}

struct Memory {
    std::vector<std::uint8_t> layer0, layer1, layer2, params, macro, defaults;
};

Memory readMemory(const VkbdProcess& vkbd) {
    const std::string dump = vkbd.ctl({"dump", "all"}).output;
    return {dumpBlock(dump, "layer 0"), dumpBlock(dump, "layer 1"),
            dumpBlock(dump, "layer 2"), dumpBlock(dump, "params profile 0"),
            dumpBlock(dump, "macro"),   dumpBlock(dump, "default layer")};
}

// The other process: reads the lighting state and captures the key maps and macros, again and
// again, until the stop file appears.
class ReadingClient {
  public:
    explicit ReadingClient(const TempDir& dir) : stop_(dir.file("stop")) {
        const std::string script = "while [ ! -e '" + stop_ + "' ]; do '" + cliPath() +
                                   "' lighting >/dev/null 2>&1; '" + cliPath() + "' capture '" +
                                   dir.file("reader.tpf") + "' >/dev/null 2>&1; done";
        pid_ = ::fork();
        if (pid_ == 0) {
            // Ends with the test, however the test ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ReadingClient() {
        if (pid_ <= 0) return;
        std::ofstream(stop_).put('\n');
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool running() const { return pid_ > 0; }

  private:
    std::string stop_;
    pid_t pid_ = -1;
};

struct KeyName {
    const char* name;
    KeyCode code;
};
constexpr std::array<KeyName, 10> kKeys = {{{"A", 0x01E},
                                            {"B", 0x030},
                                            {"C", 0x02E},
                                            {"D", 0x020},
                                            {"E", 0x012},
                                            {"F", 0x021},
                                            {"G", 0x022},
                                            {"H", 0x023},
                                            {"I", 0x017},
                                            {"J", 0x024}}};

TEST(KeyboardSharing, CallsBesideAReadingClientNeverTakeItsReplies) {
    IsolatedEnvironment env;
    VkbdOptions options;
    options.latencyMs = 50;
    VkbdProcess vkbd(env.root(), options);
    ASSERT_TRUE(vkbd.running()) << vkbd.startError();
    Memory memory = readMemory(vkbd);
    ASSERT_EQ(memory.defaults.size(), LayerBytes{}.size());
    ASSERT_EQ(memory.params.size(), kLightingRecordBytes);

    ReadingClient reader(env.dir());
    ASSERT_TRUE(reader.running());

    int failures = 0;
    for (int call = 0; call < 100; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        const KeyName& key = kKeys[static_cast<std::size_t>(call / 5) % kKeys.size()];
        const KeyName& target = kKeys[static_cast<std::size_t>(call / 5 + 3) % kKeys.size()];
        const int brightness = (call / 5) % 5;
        CtlResult result;
        switch (call % 5) {
            case 0:
                result = cli({"key", key.name, "key", target.name});
                break;
            case 1:
                result = cli({"lighting", "brightness", std::to_string(brightness)});
                break;
            case 2:
                result = cli({"info"});
                break;
            case 3:
                result = cli({"lighting"});
                break;
            default:
                result = cli({"macros"});
                break;
        }
        // Succeeds, or fails with a message: never a crash, never a usage error.
        ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.output;
        const Memory now = readMemory(vkbd);
        // Nobody else writes: whatever a call did not report changed stays as it was.
        EXPECT_EQ(now.layer1, memory.layer1);
        EXPECT_EQ(now.layer2, memory.layer2);
        // An assignment writes the whole (empty) macro stream again; nothing else touches it.
        if (call % 5 != 0 || result.exitCode != 0) {
            EXPECT_EQ(now.macro, memory.macro);
        }
        if (result.exitCode != 0) {
            ++failures;
            EXPECT_FALSE(result.output.empty());
            EXPECT_EQ(now.layer0, memory.layer0) << result.output;
            EXPECT_EQ(now.params, memory.params) << result.output;
            memory = now;
            continue;
        }
        std::vector<std::uint8_t> expectedLayer = memory.layer0;
        std::vector<std::uint8_t> expectedParams = memory.params;
        switch (call % 5) {
            case 0: {
                EXPECT_EQ(result.output, std::string("profile 0 (window: Profile 1): ") + key.name +
                                             ": key " + target.name + "\n");
                const int position = positionOf(memory.defaults, key.code);
                ASSERT_GE(position, 0);
                const LayerEntry entry = layerEntryOfKey(target.code);
                const auto at = static_cast<std::size_t>(position) * 3;
                expectedLayer[at] = entry.type;
                expectedLayer[at + 1] = entry.b1;
                expectedLayer[at + 2] = entry.b2;
                break;
            }
            case 1:
                expectedParams[field::kBrightness] = static_cast<std::uint8_t>(brightness);
                break;
            case 2:
                EXPECT_NE(result.output.find("firmware: 0x0105\n"), std::string::npos)
                    << result.output;
                break;
            case 3:
                EXPECT_NE(result.output.find("brightness: " +
                                             std::to_string(memory.params[field::kBrightness])),
                          std::string::npos)
                    << result.output;
                break;
            default:
                EXPECT_NE(result.output.find("macros: 0"), std::string::npos) << result.output;
                break;
        }
        EXPECT_EQ(now.layer0, expectedLayer) << result.output;
        EXPECT_EQ(now.params, expectedParams) << result.output;
        memory = now;
    }
    // At 50 ms a report nothing times out: a failure here is a reply someone else took.
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tessera::test
