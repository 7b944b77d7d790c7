// Presence changes, consumer codes and concurrent frames: thread-heavy, so the suites are
// named Threads* (labelled "threads" and also run under ThreadSanitizer).

#include <condition_variable>
#include <mutex>
#include <string>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/device/DeviceResult.h"
#include "core/device/MainWindowPort.h"

namespace tessera::test {
namespace {

// Records every call in order.
class RecordingWindow : public MainWindowPort {
  public:
    // Each override records one string, tray calls with their icon number and showMessage with its
    // text key, so tests compare whole call sequences.
    void sendProfile() override { record("profile"); }
    void sendDeviceLost() override { record("lost"); }
    void sendLed() override { record("led"); }
    void postOpen() override { record("open"); }
    void hideMainWindow() override { record("hide"); }
    void setTrayIcon(int iconId) override { record("tray " + std::to_string(iconId)); }
    void armReloadTimer() override { record("reload"); }
    void showBank(bool bankB) override { record(bankB ? "bank B" : "bank A"); }
    void showMessage(std::string_view textKey) override { record(std::string(textKey)); }

    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Waits until `count` events have been recorded; returns them.
    std::vector<std::string> waitForEvents(std::size_t count) {
        // Waits at most 10 seconds and returns whatever was recorded by then, so a missing call
        // fails the comparison instead of hanging the test.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        return events_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

  private:
    void record(std::string event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Overriding window() makes the fixture's SetUp start the link with the recorder as its window, so
// the link's window calls are recorded.
class ThreadsDevicePresence : public DeviceLinkFixture {
  protected:
    MainWindowPort* window() override { return &recorder; }
    RecordingWindow recorder;
};

using Events = std::vector<std::string>;

TEST_F(ThreadsDevicePresence, ConnectionIsReadThenTheWindowAndTrayAreToldOnce) {
    // Zeroed so the 4096 expected later can only come from the information read done on
    // connection.
    state.macroCapacity = 0;
    link->startPresence(link->queryDeviceCount());
    EXPECT_EQ(recorder.waitForEvents(1), Events{"profile"});
    // The tray is touched only once the window has finished starting: the worker waits.
    EXPECT_EQ(recorder.events(), Events{"profile"});
    EXPECT_EQ(state.lastDeviceCount.load(), 0);

    link->markInitDone();
    EXPECT_EQ(recorder.waitForEvents(3), (Events{"profile", "tray 141", "open"}));
    link->waitIdle();
    EXPECT_EQ(state.lastDeviceCount.load(), 1);
    EXPECT_EQ(state.startHidden.load(), 1);
    EXPECT_EQ(state.macroCapacity.load(), 4096u);
    EXPECT_EQ(link->stateIcon(), kTrayIconKeyboard);

    const auto sent = requests();
    // Eight requests per connection; the same count is expected again after the replug below.
    ASSERT_EQ(sent.size(), 8u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(sent[i].command(), 15);
    EXPECT_EQ(sent[7].command(), 3);

    // Unplugged: the editors close, the window hides, the tray shows no keyboard.
    recorder.clear();
    // Set to a real index so the reset to -1 on unplug is observable.
    state.activeProfileIndex = 1;
    ASSERT_EQ(vkbd->ctl({"unplug"}).exitCode, 0);
    EXPECT_EQ(recorder.waitForEvents(3), (Events{"lost", "hide", "tray 128"}));
    link->waitIdle();
    EXPECT_EQ(state.activeProfileIndex.load(), -1);
    EXPECT_EQ(state.lastDeviceCount.load(), 0);

    // Plugged again: read again, but the window does not open by itself a second time.
    recorder.clear();
    vkbd->clearTrace();
    ASSERT_EQ(vkbd->ctl({"plug"}).exitCode, 0);
    EXPECT_EQ(recorder.waitForEvents(2), (Events{"profile", "tray 141"}));
    link->waitIdle();
    // Checked again after waitIdle so a late "open" would show up; only the first connection opens
    // the window.
    EXPECT_EQ(recorder.events(), (Events{"profile", "tray 141"}));
    EXPECT_EQ(requests().size(), 8u);

    // An unchanged count does nothing.
    recorder.clear();
    // The count passed equals the one already known, so the link neither reads nor notifies.
    link->startPresence(1);
    link->waitIdle();
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(ThreadsDevicePresence, UnreadableDefaultLayerIsReportedAndTheConnectionGoesOn) {
    state.startHidden = 1;
    // Init is marked done first, so the worker runs the whole connection without waiting.
    link->markInitDone();
    // Every attempt of the first default-layer chunk is answered with status 0xFF.
    ASSERT_EQ(vkbd->ctl({"status", "ff", "3"}).exitCode, 0);
    link->startPresence(1);
    // The failed default-layer read is reported as a message key before the profile and tray
    // calls, and the connection still completes.
    EXPECT_EQ(recorder.waitForEvents(3),
              (Events{"MAIN_DEFAULT_MATRIX_PROMPT", "profile", "tray 141"}));
    link->waitIdle();
    EXPECT_EQ(state.macroCapacity.load(), 4096u) << "the information block was still read";
}

TEST_F(ThreadsDevicePresence, ConsumerCodesSwitchTheBankReloadAndShowBusy) {
    link->markInitDone();
    state.startHidden = 1;
    link->startPresence(1);
    // The connection's own calls are waited out and cleared so only the consumer codes' effects
    // remain.
    recorder.waitForEvents(2);
    link->waitIdle();
    recorder.clear();
    vkbd->clearTrace();

    for (const char* code : {"02FF", "02FF", "0401", "1811", "1810", "1801", "0001"}) {
        ASSERT_EQ(vkbd->ctl({"consumer", code}).exitCode, 0) << code;
    }
    // 1801 and 0001 do nothing: the first five codes give seven calls.
    recorder.waitForEvents(7);
    link->waitIdle();
    const Events events = recorder.events();
    const Events bankEvents = {"led", "bank B", "led", "bank A"};
    Events seenBank, seenOther;
    // Events come from two threads, so they are split: bank events keep a fixed order among
    // themselves, the rest are checked as a set.
    for (const std::string& e : events) {
        (e == "led" || e.rfind("bank", 0) == 0 ? seenBank : seenOther).push_back(e);
    }
    EXPECT_EQ(seenBank, bankEvents);
    // The reload is posted from the library's thread, the busy icons from the input worker.
    EXPECT_EQ(seenOther.size(), 3u);
    EXPECT_NE(std::find(seenOther.begin(), seenOther.end(), "reload"), seenOther.end());
    Events icons;
    for (const std::string& e : seenOther) {
        if (e.rfind("tray", 0) == 0) icons.push_back(e);
    }
    // The busy icon 142 first, then 141, the keyboard icon, again.
    EXPECT_EQ(icons, (Events{"tray 142", "tray 141"}));
    // The last bank code selected bank A, so the link's bank flag ends false.
    EXPECT_FALSE(link->gKeyBankB());

    std::vector<std::vector<std::uint8_t>> leds;
    // Trace lines of kind 'L' are compared whole; two are expected, one per led call.
    for (const TraceLine& line : vkbd->trace()) {
        if (line.kind == 'L') leds.push_back(line.bytes);
    }
    EXPECT_EQ(leds, (std::vector<std::vector<std::uint8_t>>{{5, 3}, {5, 2}}));
}

class ThreadsDeviceLink : public DeviceLinkFixture {};

TEST_F(ThreadsDeviceLink, FramesOfTwoThreadsNeverInterleave) {
    constexpr int kFrames = 15;
    auto writer = [this](std::uint16_t offset, std::uint8_t value) {
        for (int i = 0; i < kFrames; ++i) {
            // Each frame of begin, one-byte write and end is sent under the sequence lock; the two
            // threads write different offsets and values.
            auto sequence = link->lockSequence();
            cmdBeginConfig(*link);
            const std::uint8_t data[1] = {value};
            EXPECT_EQ(cmdWriteParam(*link, data, 1, offset), kDeviceOk);
            cmdEndConfig(*link);
        }
    };
    std::thread first(writer, 0, 0x11);
    std::thread second(writer, 42, 0x22);
    first.join();
    second.join();

    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2u * kFrames * 3u);
    // Thirty frames give 90 requests; finding the order 1, 6, 2 in every consecutive triple shows
    // no frame started inside another.
    for (std::size_t i = 0; i < sent.size(); i += 3) {
        EXPECT_EQ(sent[i].command(), 1);
        EXPECT_EQ(sent[i + 1].command(), 6);
        EXPECT_EQ(sent[i + 2].command(), 2);
    }
}

}  // namespace
}  // namespace tessera::test
