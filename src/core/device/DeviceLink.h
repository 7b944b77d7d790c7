#pragma once
// The program's link to the keyboard: the bound library, the transaction that sends one
// report and waits for its reply, and the keyboard's own events (consumer codes and
// presence changes), which it turns into calls on the main window.
//
// One DeviceLink per process: the library calls back into a plain C function, which finds
// the link through the one process-wide pointer that the constructor sets and the
// destructor clears. A second link while one exists is a programming error: the process
// ends with a message.
//
// Threads and processes: sendAndWait may be called from any thread; one transaction is
// outstanding at a time, across every process that talks to this keyboard (each holds the
// keyboard's lock, see KeyboardLock). Hold lockSequence() around a whole framed sequence (begin
// ... end) so that no other thread's or process's reports come in between; every command
// takes it again for itself. Never from the window's thread: another process may hold the
// lock for a whole write. Presence changes are handled one after the other, in arrival order, on a
// worker thread; the G-key bank switch and the busy tray icon on a second one, so the library's
// notification thread never waits for the window. The destructor stops and joins both.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/device/KeyboardLock.h"
#include "core/device/KeyboardState.h"
#include "core/device/NexlinkApi.h"
#include "nexlink/common/DeviceSelectors.h"

namespace tessera {

class MainWindowPort;
class ReplySlot;
class SerialWorker;

// Consumer codes the keyboard sends from its function keys.
inline constexpr std::uint16_t kConsumerBankSwitch = 0x02FF;
inline constexpr std::uint16_t kConsumerLightingChanged = 0x0401;
inline constexpr std::uint16_t kConsumerBusyStart = 0x1811;
inline constexpr std::uint16_t kConsumerBusyEnd = 0x1810;

class DeviceLink {
  public:
    DeviceLink(const NexlinkApi& api, KeyboardState& keyboard,
               const DeviceSelectors& selectors = DeviceSelectors::fromEnvironment());
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Registers the consumer-code request and then the configuration request (which carries
    // the replies and the presence changes). Call once, before the first transaction.
    // With a window, consumer codes and presence changes reach it from then on; without one
    // (command-line tool) they are ignored and only replies are captured.
    void start(MainWindowPort* window);
    // Queues the handling of a keyboard count (the one found at start; later changes are
    // queued by the notification routine itself).
    void startPresence(int count);
    // The main window has finished its second start-up stage; presence handling may now
    // touch the tray icon.
    void markInitDone();

    // Number of attached keyboards (0 = none).
    int queryDeviceCount();
    // Sends one report (padded with zeros or cut to 64 bytes) and waits for the matching
    // reply: 1 reply received (reply bytes copied, *received set), 0 no keyboard, -1 the
    // library refused the report, -2 three attempts of 1000 ms without a matching reply.
    // A reply matches when it names the request's command and, for a command that addresses
    // an area, its offset.
    // A reply with status 0xFF or 0xFE is retried; after the third it is returned with 1.
    int sendAndWait(const std::uint8_t* request, std::size_t length, std::uint8_t* reply,
                    std::uint32_t capacity, std::uint32_t* received);

    KeyboardState& keyboard() { return keyboard_; }
    std::unique_lock<KeyboardLock> lockSequence();
    // The calling thread holds lockSequence().
    bool sequenceHeldHere() const { return sequenceLock_.heldByThisThread(); }

    // Sends the lock-LED report {5, 2 | bank} to the keyboard.
    void writeLockLeds();
    // The G-key bank (false = A, true = B); starts as A at every start.
    bool gKeyBankB() const;
    // The remembered tray state icon: kTrayIconKeyboard or kTrayIconNoKeyboard.
    int stateIcon() const;

    // How many times the library has reported that no keyboard is left, since the link was
    // made. A framed write compares it before and after: a keyboard that went away in the
    // middle has dropped the frame, even if one came back in time to answer its end.
    std::uint32_t departures() const { return departures_.load(); }

    // What a write is about to change: the key maps and macros, or the lighting.
    enum class WriteArea { Keys, Lighting };
    // Run before every framed write of key maps and macros or of lighting, on the thread that
    // sends it, before its sequence is locked: the window keeps the keyboard's state in its
    // history there, taking the working profile's lock, which is always taken before the
    // keyboard's. A write sent inside a sequence its thread already holds is part of that
    // sequence's work and runs no hook (the arrival's colour page, inside the lighting read).
    // Set before the first transaction.
    void setBeforeWrite(std::function<void(WriteArea)> hook) { beforeWrite_ = std::move(hook); }
    void beforeWrite(WriteArea area) const {
        if (beforeWrite_ && !sequenceHeldHere()) beforeWrite_(area);
    }

    // Blocks until every presence change and input reaction queued so far has been handled.
    void waitIdle();

    // The notification routine handed to the library. Returns 1.
    static std::int32_t onDeviceNotify(const std::uint8_t* notification);

  private:
    void dispatch(const std::uint8_t* notification);
    void handleConsumerCode(std::uint16_t code);
    void handlePresence(int count);
    void switchBank();
    void showBusy(std::uint16_t code);
    bool waitInitDone();

    NexlinkApi api_;
    KeyboardState& keyboard_;
    DeviceSelectors selectors_;
    MainWindowPort* window_ = nullptr;

    std::uint32_t consUnitId_ = 0;
    std::uint32_t ctrlUnitId_ = 0;
    std::uint32_t ledUnitId_ = 0;

    KeyboardLock sequenceLock_;
    std::unique_ptr<ReplySlot> replySlot_;

    mutable std::mutex ledMutex_;
    std::array<std::uint8_t, 2> lockLedReport_{5, 2};
    std::atomic<int> stateIcon_;
    std::atomic<std::uint32_t> departures_{0};
    std::function<void(WriteArea)> beforeWrite_;

    std::mutex initMutex_;
    std::condition_variable initChanged_;
    bool initDone_ = false;
    bool stopping_ = false;

    std::unique_ptr<SerialWorker> presenceWorker_;
    std::unique_ptr<SerialWorker> inputWorker_;
};

}  // namespace tessera
