// Transactions through libnexlink.so against a running vkbd: the raw rate with no latency,
// and an apply-sized framed sequence with 1 ms latency per report.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/NexlinkApi.h"
#include "core/platform/PathTable.h"

// Declared here so that posix_spawn can hand the variables set in the constructor on to vkbd and
// to each ctl child.
extern char** environ;

namespace {

using namespace tessera;

// One vkbd and one link for the whole run, in a private temporary folder.
class Setup {
  public:
    // The variables are set before vkbd is spawned, so the child inherits them, and before
    // libnexlink.so is bound.
    Setup() {
        // On tmpfs when there is one: the keyboard's own state-file flush at each commit is
        // not the host's share of a transaction.
        char pattern[] = "/dev/shm/tessera-bench-XXXXXX";
        // The /tmp pattern is shorter than the /dev/shm one, so it fits the same buffer, and
        // mkdtemp still gets a template ending in XXXXXX.
        if (access("/dev/shm", W_OK) != 0) std::strcpy(pattern, "/tmp/tessera-bench-XXXXXX");
        folder_ = mkdtemp(pattern);
        const std::string run = folder_ + "/run";
        mkdir(run.c_str(), 0700);
        socket_ = run + "/vkbd.sock";
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("NEXLINK_SIM_SOCKET", socket_.c_str(), 1);
        setenv("NEXLINK_BACKEND", "sim", 1);

        programFolder_ = PathTable::forThisProcess().exeFolder;
        const std::string vkbd = programFolder_ + "vkbd";
        const std::string state = folder_ + "/vkbd.state";
        const char* argv[] = {vkbd.c_str(), "--socket",    socket_.c_str(),
                              "--state",    state.c_str(), nullptr};
        // If the spawn fails, pid_ stays -1 and no link is made, so link() returns null, every
        // benchmark skips, and the destructor sends no stop.
        if (posix_spawn(&pid_, vkbd.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            pid_ = -1;
            return;
        }
        binding_ = bindNexlink(programFolder_ + "libnexlink.so");
        // A failed binding leaves link_ empty, and link() then reports no keyboard.
        if (!binding_.ok()) return;
        link_ = std::make_unique<DeviceLink>(binding_.api, state_);
        link_->start(nullptr);
        // Polls every 10 ms for up to 10 s until vkbd shows up as a device; the constructor
        // returns either way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (link_->queryDeviceCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~Setup() {
        // The link is closed before vkbd is stopped and reaped.
        link_.reset();
        if (pid_ > 0) {
            ctl({"stop"});
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Null unless the link exists and currently sees at least one device.
    DeviceLink* link() { return link_ && link_->queryDeviceCount() > 0 ? link_.get() : nullptr; }

    // Runs "vkbd ctl --socket <socket>" with the given arguments and waits for it to exit; a
    // failed spawn is ignored.
    void ctl(std::initializer_list<const char*> args) {
        const std::string vkbd = programFolder_ + "vkbd";
        std::vector<const char*> argv = {vkbd.c_str(), "ctl", "--socket", socket_.c_str()};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, vkbd.c_str(), nullptr, nullptr, const_cast<char**>(argv.data()),
                        environ) == 0) {
            waitpid(pid, nullptr, 0);
        }
    }

  private:
    std::string folder_, socket_, programFolder_;
    pid_t pid_ = -1;
    NexlinkBinding binding_;
    KeyboardState state_;
    std::unique_ptr<DeviceLink> link_;
};

Setup& setup() {
    // Built on the first benchmark's call and destroyed at exit, so every benchmark shares one
    // vkbd and one link.
    static Setup instance;
    return instance;
}

void BM_Transaction(benchmark::State& state) {
    DeviceLink* link = setup().link();
    if (!link) {
        state.SkipWithError("no virtual keyboard");
        return;
    }
    // No added latency, so the rate is the host and socket cost of one transaction alone.
    setup().ctl({"latency", "0"});
    InfoBlockBytes block{};
    for (auto _ : state) {
        if (cmdReadInfo(*link, block) != kDeviceOk) {
            state.SkipWithError("transaction failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Transaction)->UseRealTime();

// begin, one 16-byte macro write, seven layer chunks, end: ten reports.
void BM_ApplySequence1msLatency(benchmark::State& state) {
    DeviceLink* link = setup().link();
    if (!link) {
        state.SkipWithError("no virtual keyboard");
        return;
    }
    setup().ctl({"latency", "1"});
    std::uint8_t macro[16] = {};
    std::uint8_t layer[378] = {};
    for (auto _ : state) {
        // The sequence lock lives until the end of each iteration, so the four commands run as one
        // framed sequence.
        auto sequence = link->lockSequence();
        cmdBeginConfig(*link);
        cmdWriteMacro(*link, macro, sizeof macro);
        cmdWriteKeymap(*link, layer, 0);
        cmdEndConfig(*link);
    }
    // Restores zero latency so that later benchmarks are not slowed.
    setup().ctl({"latency", "0"});
    state.counters["reports"] = 10;
    // 10 reports at 1 ms each plus 10 gives 20 ms.
    state.counters["goal_ms"] = 10 * 1.0 + 10.0;
}
BENCHMARK(BM_ApplySequence1msLatency)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
