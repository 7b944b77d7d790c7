// Everything the device library can hand the program, through the notification routine it
// registers: replies of any length and content to every transaction the program runs at a
// keyboard's arrival (default layer, information block, lighting, active profile, capture),
// consumer codes, keyboard counts, requests the library refuses. A stand-in for the library
// answers each report at once from the input, on the caller's thread, so no attempt waits
// for its time-out.
//
// Input: a stream of records; each starts with a tag byte:
//   0..0x9F   a reply of (tag % 80 + 1) bytes taken from the input (short, long; from
//             0x80 on the command byte is left as the input gives it)
//   0xA0..    a consumer code (two bytes follow), then the next record answers
//   0xC0..    a keyboard count (one byte follows), then the next record answers
//   0xE0..    the library refuses this report
// Once the input is used up, the library refuses every report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/device/ConnectionRead.h"
#include "core/device/DeviceLink.h"
#include "core/device/KeyboardState.h"
#include "core/device/MainWindowPort.h"
#include "core/lighting/LightingBlock.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/FirmwareCheck.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileFile.h"
#include "nexlink.h"
#include "support/FakeNexlinkTable.h"

#include <time.h>

// The link pauses 10 ms between attempts; here every answer is already there, so the pause
// only slows the search down. (std::this_thread::sleep_for ends in nanosleep.)
extern "C" int nanosleep(const struct timespec*, struct timespec*) {
    return 0;
}

namespace {

// A window that takes every call and does nothing with it.
class QuietWindow final : public tessera::MainWindowPort {
  public:
    void sendProfile() override {}
    void sendDeviceLost() override {}
    void sendLed() override {}
    void postOpen() override {}
    void hideMainWindow() override {}
    void setTrayIcon(int) override {}
    void armReloadTimer() override {}
    void showBank(bool) override {}
    void showMessage(std::string_view) override {}
};

// The input being played back, shared with the link's worker threads.
struct Script {
    std::mutex mutex;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    NxNotifyProc ctrlCallback = nullptr;
    NxNotifyProc consCallback = nullptr;

    bool next(std::uint8_t& byte) {
        if (position >= size) return false;
        byte = data[position++];
        return true;
    }
};

Script& script() {
    static Script instance;
    return instance;
}

void writePointer(std::uint8_t* at, const void* pointer) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    std::memcpy(at, &value, sizeof value);
}

void writeU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Lays out a notification as the library does and hands it to the callback. Every buffer is
// exactly as long as the library promises, so a read past it is caught.
void notify(NxNotifyProc callback, std::uint32_t kind, std::uint32_t code,
            const std::vector<std::uint8_t>& payload, std::uint32_t count) {
    if (!callback) return;
    std::vector<std::uint8_t> consumerReport(payload);
    std::vector<std::uint8_t> inputRecord(36, 0);
    writePointer(inputRecord.data() + 28, consumerReport.empty() ? nullptr : consumerReport.data());
    std::vector<std::uint8_t> info(24, 0);
    writeU32(info.data(), code);
    writeU32(info.data() + 4, count);
    writePointer(info.data() + 8, payload.empty() ? nullptr : payload.data());
    writePointer(info.data() + 16, inputRecord.data());
    std::vector<std::uint8_t> notification(16, 0);
    writeU32(notification.data(), kind);
    writePointer(notification.data() + 8, info.data());
    callback(notification.data());
}

std::int32_t fakeAsyncRead(const NxSelector*, NxNotifyProc callback, std::uint32_t code,
                           std::uint32_t, std::uint32_t* unitId) {
    std::lock_guard lock(script().mutex);
    if (code == NX_REQ_CTRL) script().ctrlCallback = callback;
    if (code == NX_REQ_CONS) script().consCallback = callback;
    if (unitId) *unitId = code;
    return 1;
}

// One report sent: the input decides what comes back before the call returns.
std::int32_t fakeWriteOne(const NxSelector*, NxNotifyProc, std::uint32_t, const std::uint8_t* data,
                          std::uint32_t length, std::uint32_t, std::uint32_t*) {
    Script& s = script();
    std::unique_lock lock(s.mutex);
    std::uint8_t tag = 0;
    for (;;) {
        // Input used up: the library refuses every further report, which ends each
        // transaction at once.
        if (!s.next(tag)) return 0;
        if (tag >= 0xE0) return 0;
        if (tag >= 0xC0) {
            std::uint8_t count = 0;
            s.next(count);
            lock.unlock();
            notify(s.ctrlCallback, NX_NOTIFY_COUNT, NX_REQ_CTRL, {}, count % 3);
            lock.lock();
            continue;
        }
        if (tag >= 0xA0) {
            std::vector<std::uint8_t> code(2, 0);
            s.next(code[0]);
            s.next(code[1]);
            const std::uint32_t count = tag & 3u;  // the library's count, even when too short
            lock.unlock();
            notify(s.consCallback, NX_NOTIFY_INPUT, NX_REQ_CONS, code, count);
            lock.lock();
            continue;
        }
        std::vector<std::uint8_t> reply(tag % 80u + 1);
        for (std::uint8_t& byte : reply) s.next(byte);
        // Most replies echo the command so that the transaction goes on to its next report.
        if (reply.size() > 3 && (tag & 0x80u) == 0 && length > 3) reply[3] = data[3];
        lock.unlock();
        notify(s.ctrlCallback, NX_NOTIFY_INPUT, NX_REQ_CTRL, reply,
               static_cast<std::uint32_t>(reply.size()));
        return 1;
    }
}

tessera::NexlinkApi fakeApi() {
    using tessera::test::FakeRequests;
    tessera::NexlinkApi api = tessera::test::fakeNexlinkTable<FakeRequests::Taken>();
    api.requestWriteOne = fakeWriteOne;
    api.requestAsyncRead = fakeAsyncRead;
    return api;
}

struct Program {
    tessera::KeyboardState state;
    QuietWindow window;
    tessera::DeviceLink link{fakeApi(), state};

    Program() {
        link.start(&window);
        link.markInitDone();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program program;
    {
        std::lock_guard lock(script().mutex);
        script().data = data;
        script().size = size;
        script().position = 0;
    }
    tessera::DeviceLink& link = program.link;
    program.state.activeProfileIndex = -1;

    (void)tessera::readAtConnection(link);
    tessera::LightingBlock lighting;
    (void)lighting.read(link);
    const tessera::LightingState& decoded = lighting.state();
    if (decoded.reportRate < 0 || decoded.reportRate > 3) std::abort();
    if (decoded.colourChoice < 0 || decoded.colourChoice > 3) std::abort();
    (void)tessera::keyboardNeedsFirmwareUpgrade(link);
    const int active = tessera::GetActiveProfileIndex(link);
    if (active < -1 || active > 2) std::abort();
    (void)tessera::readKeyboardImage(link, u"MACRO");

    // The workers may still be answering a count or a consumer code from this input.
    link.waitIdle();
    std::lock_guard lock(script().mutex);
    script().data = nullptr;
    script().size = 0;
    return 0;
}
