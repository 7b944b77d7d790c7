// Fault storms on the wire: the program's device work (an apply of all three key layers and
// the macros, a restore from a profile file, a capture, a colour-page upload, a lighting
// read) runs while the keyboard drops, delays, misaddresses and refuses replies, is pulled
// out and plugged in again, or its process dies and comes back, all at random moments.
// Nothing may crash or hang, and after every cycle the keyboard holds the old or the new
// version of every key-assignment frame, all three layers and the macro stream (several
// chunks long) alike, and the new one whenever the program reported success. TESSERA_STORM_CYCLES
// sets the number of cycles (scripts/fault-storm runs 1,000); the last line gives what was injected
// and the longest operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/device/ConnectionRead.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingTransaction.h"
#include "core/platform/PathTable.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/AssignmentWrite.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileFile.h"

namespace tessera::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int stormCycles() {
    const char* text = std::getenv("TESSERA_STORM_CYCLES");
    const int cycles = text ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 12;
}

enum class Operation { Apply, Restore, Capture, ColourPage, LightingRead };
constexpr Operation kOperations[] = {Operation::Apply, Operation::Restore, Operation::Capture,
                                     Operation::ColourPage, Operation::LightingRead};

// Two versions of the working profile, each with a macro whose stream takes several chunks:
// version 1 also turns every key of the three on-board profiles off.
WorkingProfile profileVersion(int version) {
    WorkingProfile profile;
    MacroRecord macro;
    macro.name = version == 0 ? u"Calm" : u"Storm";
    macro.number = 1;
    const std::size_t actions = version == 0 ? 30 : 44;
    for (std::size_t i = 0; i < actions; ++i) {
        macro.actions.push_back({static_cast<std::uint32_t>(10 * (version + 1)),
                                 version == 0 ? KeyCode{0x01E} : KeyCode{0x030},
                                 static_cast<std::uint16_t>(i % 2)});
    }
    profile.macros.push_back(macro);
    if (version == 0) return profile;
    for (int i = 0; i < 3 * kKeyEntriesPerBlock; ++i) profile.entries[i].kind = KIND_DISABLED;
    return profile;
}

struct StormCount {
    int cycles = 0, faults = 0, unplugs = 0, kills = 0, framesReportedOk = 0;
    Clock::duration longest{};
};

class FaultStorm : public DeviceLinkFixture {
  protected:
    void SetUp() override {
        DeviceLinkFixture::SetUp();
        paths = PathTable::forExecutable(programFolder() + "/tessera");
        ASSERT_TRUE(EnsureUserFolder(paths));
        ASSERT_EQ(readDefaultLayerAtConnection(*link), kDeviceOk);  // as at a connection
        for (int v = 0; v < 2; ++v) {
            WorkingProfile profile = profileVersion(v);
            versions[v] = planAssignmentWrite(profile, 4096, 0, true, state.defaultLayer());
            ASSERT_EQ(versions[v].outcome, AssignmentWriteOutcome::Ready);
            ASSERT_EQ(versions[v].layers.size(), 3u);
            files[v] = env.root() + "/version" + std::to_string(v) + ".tpf";
            ASSERT_TRUE(SaveWorkingProfile(profile, files[v]));
        }
        for (int layer = 0; layer < 3; ++layer)
            ASSERT_NE(versions[0].layers[layer].second, versions[1].layers[layer].second);
        for (const AssignmentWritePlan& plan : versions) ASSERT_GT(plan.stream.size(), 2 * 56u);
        state.macroCapacity = 4096;
        ASSERT_EQ(sendAssignmentWrite(*link, versions[0]), kDeviceOk);
    }

    static std::string hex(unsigned value) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", value);
        return text;
    }

    // One of the faults vkbd can play, chosen at random for this cycle; what was chosen. Half
    // of them start at once, half at a chosen request of a chosen command (a macro chunk, a
    // key-map chunk, the frame's end...), so that they land inside the frame too.
    std::string injectFault(std::mt19937& random) {
        const std::string n = std::to_string(1 + random() % 3);
        std::vector<std::string> fault;
        switch (random() % 6) {
            case 0:
                fault = {"drop", n};
                break;
            case 1:
                fault = {"late", hex(static_cast<unsigned>(200 + random() % 1400)),
                         n};  // vkbd ctl reads hex
                break;
            case 2:
                fault = {"wrong-command", n};
                break;
            case 3:
                fault = {"status", "ff", n};
                break;
            case 4:
                fault = {"status", "fe", n};
                break;
            default:
                return "no fault";  // a clean cycle now and then
        }
        if (random() % 2 == 0) {
            // Begin, end, key-map write, macro write, key-map read, macro read.
            static const char* const kCommands[] = {"1", "2", "8", "a", "7", "9"};
            const std::string command = kCommands[random() % std::size(kCommands)];
            const unsigned chunks = command == "8" || command == "7" ? 21 : 4;
            std::vector<std::string> at = {"at", command,
                                           hex(static_cast<unsigned>(1 + random() % chunks))};
            // Now and then the keyboard is pulled out at that very request.
            if (random() % 4 == 0) fault = {"unplug"};
            at.insert(at.end(), fault.begin(), fault.end());
            fault = std::move(at);
        }
        EXPECT_EQ(vkbd->ctl(fault).exitCode, 0);
        ++count.faults;
        std::string text;
        for (const std::string& word : fault) text += word + " ";
        return text;
    }

    // Runs the operation; true when the program reported the whole write as done.
    bool run(Operation operation, int version) {
        switch (operation) {
            case Operation::Apply:
                return sendAssignmentWrite(*link, versions[version]) == kDeviceOk;
            case Operation::Restore: {
                WorkingProfile loaded;
                if (!LoadWorkingProfile(loaded, files[version])) return false;
                const AssignmentWritePlan plan =
                    planAssignmentWrite(loaded, 4096, 0, true, state.defaultLayer());
                return sendAssignmentWrite(*link, plan) == kDeviceOk;
            }
            case Operation::Capture: {
                // What is read whole is one version or the other, never a mix.
                const KeyboardImage image = readKeyboardImage(*link, u"MACRO");
                if (image.macros == AreaRead::Whole) {
                    const auto& macros = image.content.macros;
                    EXPECT_TRUE(macros.size() == 1 &&
                                (macros[0].name == u"Calm" || macros[0].name == u"Storm"));
                }
                return false;
            }
            case Operation::ColourPage: {
                KeyColourModel colours(paths);
                (void)colours.selectUserMode(0, version).send(*link);
                return false;
            }
            case Operation::LightingRead: {
                LightingBlock block;
                (void)block.read(*link);
                return false;
            }
        }
        return false;
    }

    // The three layers and the macro stream as the keyboard holds them: 0 or 1 for a version,
    // -1 for anything else.
    int versionInMemory() {
        int found = -2;
        std::vector<std::uint8_t> area(4096);
        if (cmdReadMacro(*link, area.data(), static_cast<std::uint32_t>(area.size())) != kDeviceOk)
            return -1;
        for (int v = 0; v < 2; ++v) {
            if (std::equal(versions[v].stream.begin(), versions[v].stream.end(), area.begin()))
                found = v;
        }
        if (found < 0) return -1;
        for (int layer = 0; layer < 3; ++layer) {
            std::uint8_t bytes[378] = {};
            if (cmdReadKeymap(*link, bytes, layer) != kDeviceOk) return -1;
            int which = -1;
            for (int v = 0; v < 2; ++v)
                if (std::equal(bytes, bytes + 378, versions[v].layers[layer].second.begin()))
                    which = v;
            if (which < 0 || (found != -2 && which != found)) return -1;
            found = which;
        }
        return found;
    }

    PathTable paths;
    AssignmentWritePlan versions[2];
    std::string files[2];
    StormCount count;
};

TEST_F(FaultStorm, EveryFrameIsOldOrNewAndNothingHangs) {
    std::mt19937 random(std::random_device{}());
    int inMemory = 0;
    for (int cycle = 0; cycle < stormCycles(); ++cycle) {
        const Operation operation = kOperations[random() % std::size(kOperations)];
        const int version = 1 - inMemory;
        std::string what = "operation " + std::to_string(static_cast<int>(operation)) +
                           ", version " + std::to_string(version) + ", " + injectFault(random);

        const auto started = Clock::now();
        auto work = std::async(std::launch::async, [&] { return run(operation, version); });
        // The disturbance lands somewhere in the operation.
        const auto delay = std::chrono::milliseconds(random() % 400);
        const int disturbance = static_cast<int>(random() % 4);
        if (disturbance == 1 || disturbance == 2) {
            std::this_thread::sleep_for(delay);
            what += (disturbance == 1 ? ", unplugged after " : ", vkbd killed after ") +
                    std::to_string(delay.count()) + " ms";
            if (disturbance == 1) {
                vkbd->ctl({"unplug"});
                ++count.unplugs;
                std::this_thread::sleep_for(delay / 2);
                vkbd->ctl({"plug"});
            } else {
                vkbd->kill();
                ++count.kills;
                ASSERT_TRUE(vkbd->start()) << vkbd->startError();
            }
        }
        // Every transaction ends within its three attempts; a whole operation within a
        // minute, or something waits for ever.
        ASSERT_EQ(work.wait_for(std::chrono::minutes(1)), std::future_status::ready)
            << "cycle " << cycle << " (" << what << ") hangs";
        const bool reportedOk = work.get();
        count.longest = std::max(count.longest, Clock::now() - started);
        ++count.cycles;

        ASSERT_EQ(vkbd->ctl({"clear-faults"}).exitCode, 0);
        vkbd->ctl({"plug"});
        ASSERT_TRUE(waitForCount(1)) << "cycle " << cycle << " (" << what << "): no keyboard";
        const int now = versionInMemory();
        ASSERT_GE(now, 0) << "cycle " << cycle << " (" << what << "): a mix of two frames";
        if (reportedOk) {
            ++count.framesReportedOk;
            ASSERT_EQ(now, version)
                << "cycle " << cycle << " (" << what << "): a write reported as done is not there";
        }
        inMemory = now;
    }
    std::printf(
        "fault-storm: %d cycles, %d faults injected, %d unplugs, %d vkbd kills, %d frames "
        "reported done, longest operation %.2f s, crashes 0, deadlocks 0\n",
        count.cycles, count.faults, count.unplugs, count.kills, count.framesReportedOk,
        std::chrono::duration<double>(count.longest).count());
}

}  // namespace
}  // namespace tessera::test
