#include "core/device/DeviceLink.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/device/AccessSum.h"
#include "core/device/Commands.h"
#include "core/device/ConnectionRead.h"
#include "core/device/DeviceResult.h"
#include "core/device/HidReport.h"
#include "core/device/MainWindowPort.h"
#include "core/device/ReplySlot.h"
#include "core/device/SerialWorker.h"
#include "core/platform/LittleEndian.h"

namespace tessera {

namespace {

using namespace std::chrono_literals;

constexpr auto kReplyWait = 1000ms;      // the keyboard answers within a second
constexpr auto kRetryPause = 10ms;       // pause before the next attempt
constexpr auto kCollisionWait = 1001ms;  // a slot found armed by someone else
constexpr int kAttempts = 3;

// The library calls back into a plain C function, so the link it belongs to has to be found
// through process-wide state: the one pointer (set by the constructor, cleared by the
// destructor) and the number of notifications being dispatched to it right now, so that the
// destructor can wait for them before the link goes away.
struct CurrentLink {
    std::mutex mutex;
    std::condition_variable idle;
    DeviceLink* link = nullptr;
    int inFlight = 0;
};

CurrentLink& currentLink() {
    static CurrentLink current;
    return current;
}

// Commands that address a place in an area: the keyboard echoes the offset in its reply.
bool echoesOffset(std::uint8_t command) {
    switch (static_cast<Command>(command)) {
        case Command::ReadParam:
        case Command::WriteParam:
        case Command::ReadKeymap:
        case Command::WriteKeymap:
        case Command::ReadMacro:
        case Command::WriteMacro:
        case Command::ReadDefaultKeymap:
        case Command::WriteColors:
            return true;
        default:
            return false;
    }
}

// Notification memory: little-endian, 8-byte pointers, read byte-wise.
const std::uint8_t* readPointer(const std::uint8_t* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(value));
}

}  // namespace

DeviceLink::DeviceLink(const NexlinkApi& api, KeyboardState& keyboard,
                       const DeviceSelectors& selectors)
    : api_(api),
      keyboard_(keyboard),
      selectors_(selectors),
      sequenceLock_(KeyboardLock::pathFor(selectors.config.vendorId, selectors.config.productId)),
      replySlot_(std::make_unique<ReplySlot>()),
      stateIcon_(kTrayIconNoKeyboard),
      presenceWorker_(std::make_unique<SerialWorker>()),
      inputWorker_(std::make_unique<SerialWorker>()) {
    CurrentLink& current = currentLink();
    std::lock_guard lock(current.mutex);
    if (current.link != nullptr) {
        std::fputs("tessera: a second device link was created while one exists\n", stderr);
        std::abort();
    }
    current.link = this;
}

DeviceLink::~DeviceLink() {
    {
        std::lock_guard lock(initMutex_);
        stopping_ = true;
    }
    initChanged_.notify_all();
    // Workers first: a running presence read still gets its replies through the callback.
    presenceWorker_->stop();
    inputWorker_->stop();

    CurrentLink& current = currentLink();
    {
        std::unique_lock lock(current.mutex);
        current.link = nullptr;
        current.idle.wait(lock, [&] { return current.inFlight == 0; });
    }
    // The program keeps its requests until the process ends; a link that goes away earlier
    // (tests, the command-line tool) takes them back so a later link gets no duplicates.
    if (api_.deleteRequestFromUnitId) {
        if (consUnitId_) api_.deleteRequestFromUnitId(consUnitId_);
        if (ctrlUnitId_) api_.deleteRequestFromUnitId(ctrlUnitId_);
        if (ledUnitId_) api_.deleteRequestFromUnitId(ledUnitId_);
    }
}

void DeviceLink::start(MainWindowPort* window) {
    window_ = window;
    api_.deleteRequestFromUnitId(consUnitId_);
    api_.requestAsyncRead(
        &selectors_.consumer, &DeviceLink::onDeviceNotify, NX_REQ_CONS,
        requestAccess(selectors_.consumer, &DeviceLink::onDeviceNotify, NX_REQ_CONS, nullptr, 0),
        &consUnitId_);
    // Replies arrive through this request: the reply slot exists already.
    api_.deleteRequestFromUnitId(ctrlUnitId_);
    api_.requestAsyncRead(
        &selectors_.config, &DeviceLink::onDeviceNotify, NX_REQ_CTRL,
        requestAccess(selectors_.config, &DeviceLink::onDeviceNotify, NX_REQ_CTRL, nullptr, 0),
        &ctrlUnitId_);
}

void DeviceLink::startPresence(int count) {
    if (!window_) return;
    presenceWorker_->post([this, count] { handlePresence(count); });
}

void DeviceLink::markInitDone() {
    {
        std::lock_guard lock(initMutex_);
        initDone_ = true;
    }
    initChanged_.notify_all();
}

bool DeviceLink::waitInitDone() {
    std::unique_lock lock(initMutex_);
    initChanged_.wait(lock, [this] { return initDone_ || stopping_; });
    return !stopping_;
}

int DeviceLink::queryDeviceCount() {
    const std::int32_t count = api_.requestGetDeviceCount(
        &selectors_.config, nullptr, 0, requestAccess(selectors_.config, nullptr, 0, nullptr, 0),
        nullptr);
    return count > 0 ? count : 0;
}

std::unique_lock<KeyboardLock> DeviceLink::lockSequence() {
    return std::unique_lock<KeyboardLock>(sequenceLock_);
}

int DeviceLink::sendAndWait(const std::uint8_t* request, std::size_t length, std::uint8_t* reply,
                            std::uint32_t capacity, std::uint32_t* received) {
    if (received) *received = 0;
    auto sequence = lockSequence();
    if (queryDeviceCount() == 0) return kDeviceNone;

    ReportBytes report{};
    if (request) std::memcpy(report.data(), request, std::min(length, report.size()));
    // Computed once: every attempt resends the same report with the same value.
    const std::uint32_t access =
        requestAccess(selectors_.config, nullptr, 0, report.data(), report.size());

    int attempts = 0;
    for (;;) {
        // Cannot happen while transactions hold the sequence lock; a slot left armed would
        // otherwise block every later transaction.
        if (replySlot_->busy()) {
            std::this_thread::sleep_for(kCollisionWait);
            replySlot_->disarm();
        }
        replySlot_->arm(reply, capacity);
        if (api_.requestWriteOne(&selectors_.config, nullptr, 0, report.data(),
                                 static_cast<std::uint32_t>(report.size()), access, nullptr) <= 0) {
            replySlot_->disarm();
            return kDeviceRefused;
        }
        const ReplySlot::Reply answer =
            replySlot_->waitUntil(std::chrono::steady_clock::now() + kReplyWait);
        replySlot_->disarm();

        // A reply naming another command, or another place of the area, counts as no reply:
        // it answers someone else (every process with the keyboard open receives every reply).
        const bool matches =
            answer.captured && answer.headLength > 3 && answer.head[3] == report[3] &&
            (!echoesOffset(report[3]) ||
             (answer.headLength > 6 && answer.head[5] == report[5] && answer.head[6] == report[6]));
        const bool errorStatus =
            matches && answer.headLength > 7 &&
            (answer.head[7] == kStatusBadRequest || answer.head[7] == kStatusRejected);
        if (matches && !errorStatus) {
            if (received) *received = answer.length;
            return kDeviceOk;
        }
        if (++attempts == kAttempts) {
            if (!matches) return kDeviceTimeout;
            // The caller sees the error status in the reply.
            if (received) *received = answer.length;
            return kDeviceOk;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void DeviceLink::writeLockLeds() {
    std::lock_guard lock(ledMutex_);
    api_.deleteRequestFromUnitId(ledUnitId_);
    api_.requestStatusWrite(&selectors_.led, &DeviceLink::onDeviceNotify, NX_REQ_LED,
                            lockLedReport_.data(), 2,
                            requestAccess(selectors_.led, &DeviceLink::onDeviceNotify, NX_REQ_LED,
                                          lockLedReport_.data(), 2),
                            &ledUnitId_);
}

bool DeviceLink::gKeyBankB() const {
    std::lock_guard lock(ledMutex_);
    return (lockLedReport_[1] & 1u) != 0;
}

int DeviceLink::stateIcon() const {
    return stateIcon_.load();
}

void DeviceLink::waitIdle() {
    presenceWorker_->waitIdle();
    inputWorker_->waitIdle();
}

std::int32_t DeviceLink::onDeviceNotify(const std::uint8_t* notification) {
    CurrentLink& current = currentLink();
    DeviceLink* link = nullptr;
    {
        std::lock_guard lock(current.mutex);
        link = current.link;
        if (!link) return 1;
        ++current.inFlight;
    }
    link->dispatch(notification);
    {
        std::lock_guard lock(current.mutex);
        --current.inFlight;
    }
    current.idle.notify_all();
    return 1;
}

void DeviceLink::dispatch(const std::uint8_t* notification) {
    if (!notification) return;
    const std::uint32_t kind = le::u32(notification);
    const std::uint8_t* info = readPointer(notification + 8);
    if (!info) return;
    const std::uint32_t code = le::u32(info);
    const std::uint32_t count = le::u32(info + 4);

    if (kind == NX_NOTIFY_INPUT) {
        if (code == NX_REQ_CTRL) {
            // Dropped unless a transaction waits for it.
            replySlot_->capture(readPointer(info + 8), count);
        } else if (code == NX_REQ_CONS) {
            if (count < 2) return;
            const std::uint8_t* record = readPointer(info + 16);
            if (!record) return;
            const std::uint8_t* consumerReport = readPointer(record + 28);
            if (!consumerReport) return;
            handleConsumerCode(le::u16(consumerReport));
        }
    } else if (kind == NX_NOTIFY_COUNT && code == NX_REQ_CTRL) {
        if (count == 0) ++departures_;
        startPresence(static_cast<int>(count));
    }
}

void DeviceLink::handleConsumerCode(std::uint16_t code) {
    if (!window_) return;
    switch (code) {
        case kConsumerBankSwitch:
            // The window is told synchronously; that must not hold up the library's thread,
            // which also carries the replies the window may be waiting for.
            inputWorker_->post([this] { switchBank(); });
            break;
        case kConsumerLightingChanged:
            window_->armReloadTimer();
            break;
        case kConsumerBusyStart:
        case kConsumerBusyEnd:
            inputWorker_->post([this, code] { showBusy(code); });
            break;
        default:
            break;
    }
}

void DeviceLink::switchBank() {
    bool bankB = false;
    {
        std::lock_guard lock(ledMutex_);
        lockLedReport_[1] ^= 1u;
        bankB = (lockLedReport_[1] & 1u) != 0;
    }
    writeLockLeds();
    window_->sendLed();
    window_->showBank(bankB);
}

void DeviceLink::showBusy(std::uint16_t code) {
    window_->setTrayIcon(code == kConsumerBusyStart ? kTrayIconBusy : stateIcon_.load());
}

void DeviceLink::handlePresence(int count) {
    if (count == keyboard_.lastDeviceCount.load()) return;
    if (count == 0) {
        keyboard_.activeProfileIndex = -1;
        window_->sendDeviceLost();
        window_->hideMainWindow();
    } else {
        keyboard_.colourPageSent = false;
        if (readAtConnection(*this).defaultLayerResult != kDeviceOk) {
            window_->showMessage("MAIN_DEFAULT_MATRIX_PROMPT");
        }
        window_->sendProfile();
    }
    if (!waitInitDone()) return;
    const int icon = count > 0 ? kTrayIconKeyboard : kTrayIconNoKeyboard;
    stateIcon_ = icon;
    window_->setTrayIcon(icon);
    keyboard_.lastDeviceCount = count;
    if (keyboard_.startHidden.load() == 0) {
        if (count > 0) window_->postOpen();
        keyboard_.startHidden = 1;
    }
}

}  // namespace tessera
