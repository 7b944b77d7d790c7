// Requests per second through libnexlink.so's raw ABI against a running vkbd (no latency, no
// trace): one configuration report out, its reply back through the library's thread.

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nexlink.h"

// Declared here so that posix_spawn can hand vkbd this process's environment, which by then holds
// the NEXLINK_SIM_SOCKET, NEXLINK_BACKEND and XDG_STATE_HOME values set below.
extern char** environ;

namespace {

// Counts the input notifications the library's thread has delivered; each iteration of the loop
// ends only once this counter moves past the value it read before writing.
std::atomic<std::uint64_t> gReplies{0};

// Reads the first four bytes of the notification as its kind and counts only NX_NOTIFY_INPUT,
// waking the benchmark thread that waits on gReplies; every notification returns 1.
std::int32_t onNotify(const std::uint8_t* notification) {
    std::uint32_t kind = 0;
    std::memcpy(&kind, notification, sizeof(kind));
    if (kind == NX_NOTIFY_INPUT) {
        gReplies.fetch_add(1);
        gReplies.notify_one();
    }
    return 1;
}

// Adds one NX_ACCESS_TABLE_ENTRY value per byte to the running sum, so several fields can be
// chained one after another into a single 32-bit value.
std::uint32_t chain(std::uint32_t sum, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) sum += NX_ACCESS_TABLE_ENTRY(bytes[i]);
    return sum;
}

// Chains the seed over the selector's bytes, the low 32 bits of the callback pointer, the code and
// the data, in that order. Each call below passes exactly the arguments of the request it
// accompanies, so a null callback contributes four zero bytes.
std::uint32_t access(const NxSelector& sel, NxNotifyProc cb, std::uint32_t code,
                     const std::uint8_t* data, std::size_t size) {
    const auto cbLow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cb));
    std::uint32_t sum = chain(NX_ACCESS_SEED, &sel, sizeof(sel));
    sum = chain(sum, &cbLow, 4);  // little-endian machine
    sum = chain(sum, &code, 4);
    return chain(sum, data, size);
}

void BM_NexlinkRoundTrip(benchmark::State& state) {
    // The benchmark's own folder; vkbd and libnexlink.so are both taken from beside it.
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    char folder[] = "/tmp/tessera-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = folder;
    const std::string socketPath = root + "/vkbd.sock";
    // Set before vkbd is spawned and before the library is loaded, so both start with the
    // temporary socket and state folder.
    setenv("NEXLINK_SIM_SOCKET", socketPath.c_str(), 1);
    setenv("NEXLINK_BACKEND", "sim", 1);
    setenv("XDG_STATE_HOME", root.c_str(), 1);

    // vkbd's standard output goes into this pipe; its first output, awaited for up to 10 s, is
    // taken as the sign that it is ready.
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string vkbd = bin + "/vkbd";
    const std::string statePath = root + "/vkbd.state";
    const char* argv[] = {vkbd.c_str(), "--socket",        socketPath.c_str(),
                          "--state",    statePath.c_str(), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, vkbd.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed so that if vkbd exits, the read sees end of
    // file and the benchmark skips instead of blocking.
    close(out[1]);
    char line[256] = {};
    pollfd p{out[0], POLLIN, 0};
    // At most 255 bytes are read, so the line stays NUL-terminated.
    if (pid <= 0 || poll(&p, 1, 10000) <= 0 || read(out[0], line, sizeof(line) - 1) <= 0) {
        state.SkipWithError("vkbd did not start");
        return;
    }
    close(out[0]);

    void* lib = dlopen((bin + "/libnexlink.so").c_str(), RTLD_NOW | RTLD_NODELETE);
    auto init = reinterpret_cast<decltype(&Init)>(dlsym(lib, "Init"));
    auto end = reinterpret_cast<decltype(&End)>(dlsym(lib, "End"));
    auto asyncRead = reinterpret_cast<decltype(&RequestAsyncRead)>(dlsym(lib, "RequestAsyncRead"));
    auto writeOne = reinterpret_cast<decltype(&RequestWriteOne)>(dlsym(lib, "RequestWriteOne"));
    if (!init || init(0) <= 0) {
        state.SkipWithError("libnexlink.so did not start");
        return;
    }
    const NxSelector sel{NX_MATCH_ALL,         NX_DEFAULT_VENDOR_ID, NX_DEFAULT_PRODUCT_ID,
                         NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE,      0};
    std::uint32_t unit = 0;
    // Registers onNotify as the receiver of control replies; its access value is computed from the
    // same selector, callback and code.
    asyncRead(&sel, onNotify, NX_REQ_CTRL, access(sel, onNotify, NX_REQ_CTRL, nullptr, 0), &unit);

    std::uint8_t report[64] = {4, 0x2F, 0, 3, 44};  // read the information block
    // Computed once outside the loop because the report never changes between iterations.
    const std::uint32_t reportAccess = access(sel, nullptr, 0, report, sizeof(report));
    for (auto _ : state) {
        // Taken before the write: if the reply arrives before wait(), the counter has already
        // moved and wait returns at once.
        const std::uint64_t before = gReplies.load();
        if (writeOne(&sel, nullptr, 0, report, 64, reportAccess, nullptr) <= 0) {
            state.SkipWithError("request refused");
            break;
        }
        gReplies.wait(before);
    }
    // One item per iteration, so the reported rate is round trips per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));

    // The library is ended before vkbd is stopped, and the folder is removed last.
    end();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(root);
}
// Real time, because most of each round trip is spent waiting on the library's thread and on vkbd
// rather than using this thread's CPU.
BENCHMARK(BM_NexlinkRoundTrip)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
