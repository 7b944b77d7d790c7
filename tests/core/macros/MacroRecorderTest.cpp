/*
 * Tests how MacroRecorder turns live key events into macro actions, and how captureKeyEvent picks
 * the key to assign. While recording, each kept event is inserted after the selected action and
 * becomes the selection. The pause since the last kept event, or since the start, becomes the
 * selected action's delay under the delay mode, and the new action inherits that action's old
 * delay. Recorded events are swallowed, ignored ones pass on. Repeats are dropped and nothing is
 * added beyond kMaxMacroActions.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/keys/KeyCodes.h"
#include "core/macros/KeyCapture.h"
#include "core/macros/MacroRecorder.h"

namespace tessera {
namespace {

constexpr KeyCode kA = 0x01E;
constexpr KeyCode kPrintScreen = 0x137;

// The third field marks a release and the fourth a repeat; the key data is derived from the key
// code.
RecorderKeyEvent press(std::uint32_t vk, KeyCode code, bool repeat = false) {
    return {vk, keyDataOfCode(code), false, repeat};
}
RecorderKeyEvent release(std::uint32_t vk, KeyCode code) {
    return {vk, keyDataOfCode(code), true, false};
}

// A recorder with its own action list; times are absolute milliseconds.
struct Recording {
    // Recording starts at the given time as soon as the helper is built.
    explicit Recording(int mode = 1, std::uint64_t start = 1000) : recorder(mode) {
        recorder.toggleRecording(start);
    }
    KeyEventDisposition feed(const RecorderKeyEvent& event, std::uint64_t now) {
        return recorder.onKeyEvent(event, now, actions, selected);
    }
    MacroRecorder recorder;
    std::vector<MacroAction> actions;
    std::optional<std::size_t> selected;
};

TEST(MacroRecorder, HeldKeyRecordsOnePressAndOneRelease) {
    Recording r;
    EXPECT_EQ(r.feed(press(0x41, kA), 1100), KeyEventDisposition::Swallow);
    for (std::uint64_t t = 1600; t < 3000; t += 33) {
        EXPECT_EQ(r.feed(press(0x41, kA, true), t), KeyEventDisposition::Swallow);
    }
    EXPECT_EQ(r.feed(release(0x41, kA), 3350), KeyEventDisposition::Swallow);
    // The first action starts at 0; the pause before the second becomes the first's delay.
    EXPECT_EQ(r.actions, (std::vector<MacroAction>{{2250, kA, 0}, {0, kA, 1}}));
    // The selection follows the newest action.
    EXPECT_EQ(r.selected, 1u);
}

struct PauseCase {
    int mode;
    std::uint64_t measured;
    std::uint32_t recorded;
};

class RecordedPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(RecordedPauses, FollowTheDelayMode) {
    const PauseCase& c = GetParam();
    Recording r(c.mode);
    r.feed(press(0x41, kA), 1010);
    r.feed(release(0x41, kA), 1010 + c.measured);
    ASSERT_EQ(r.actions.size(), 2u);
    EXPECT_EQ(r.actions[0].delay, c.recorded);
}

// Mode 0 records a fixed 50 ms whatever was measured. Mode 1 rounds down to tens and caps at
// 40000, so 3 ms records 0.
INSTANTIATE_TEST_SUITE_P(Modes, RecordedPauses,
                         ::testing::Values(PauseCase{0, 1234, 50}, PauseCase{0, 70000, 50},
                                           PauseCase{1, 1234, 1230}, PauseCase{1, 70000, 40000},
                                           PauseCase{1, 3, 0}));

TEST(MacroRecorder, ReleaseOnlyKeyRecordsPressThenRelease) {
    Recording r;
    EXPECT_EQ(r.feed(press(0x2C, kPrintScreen), 1100), KeyEventDisposition::Swallow);
    EXPECT_TRUE(r.actions.empty());  // counted from its release, seen press or not
    EXPECT_EQ(r.feed(release(0x2C, kPrintScreen), 1500), KeyEventDisposition::Swallow);
    // The press at 1100 left the clock alone. At the release the pause from the start, 1500 - 1000
    // = 500, becomes the added press's delay.
    EXPECT_EQ(r.actions, (std::vector<MacroAction>{{500, kPrintScreen, 0}, {0, kPrintScreen, 1}}));
}

TEST(MacroRecorder, MediaKeysAndUnknownKeysPassOn) {
    Recording r;
    EXPECT_EQ(r.feed(press(0xAF, 0x130), 1100), KeyEventDisposition::PassOn);  // volume up
    EXPECT_EQ(r.feed(release(0xAF, 0x130), 1200), KeyEventDisposition::PassOn);
    // A virtual key with no key data passes on.
    EXPECT_EQ(r.feed(RecorderKeyEvent{0x07, 0, false, false}, 1300), KeyEventDisposition::PassOn);
    EXPECT_TRUE(r.actions.empty());

    // A recorder that was never toggled passes everything on and records nothing.
    MacroRecorder idle;
    std::vector<MacroAction> actions;
    std::optional<std::size_t> selected;
    EXPECT_EQ(idle.onKeyEvent(press(0x41, kA), 1, actions, selected), KeyEventDisposition::PassOn);
    EXPECT_TRUE(actions.empty());
}

TEST(MacroRecorder, WindowsKeysDropTheirRepeats) {
    Recording r;
    r.feed(press(0x5B, 0x15B), 1100);
    r.feed(press(0x5B, 0x15B), 1200);  // repeated press, whether flagged or not
    r.feed(press(0x5B, 0x15B, true), 1300);
    r.feed(press(0x45, 0x012), 1400);  // E while Win is held
    r.feed(release(0x45, 0x012), 1450);
    r.feed(press(0x5B, 0x15B, true), 1500);
    r.feed(release(0x5B, 0x15B), 1600);
    r.feed(press(0x5C, 0x15C), 1700);
    // Dropped repeats at 1200, 1300 and 1500 do not move the clock, so Win's press gets 1400 -
    // 1100 = 300 and E's release gets 1600 - 1450 = 150.
    const std::vector<MacroAction> expected{
        {300, 0x15B, 0}, {50, 0x012, 0}, {150, 0x012, 1}, {100, 0x15B, 1}, {0, 0x15C, 0}};
    EXPECT_EQ(r.actions, expected);
}

TEST(MacroRecorder, InsertsAfterTheSelectionAndShiftsDelays) {
    Recording r;
    r.actions = {{700, kA, 0}, {0, kA, 1}};
    r.selected = 0;
    r.feed(press(0x42, 0x030), 1300);  // B, 300 ms after the start
    // The selected action's delay becomes the 300 ms just measured, and the new action takes over
    // its old 700, so the time to the next action is kept.
    EXPECT_EQ(r.actions, (std::vector<MacroAction>{{300, kA, 0}, {700, 0x030, 0}, {0, kA, 1}}));
    EXPECT_EQ(r.selected, 1u);
}

TEST(MacroRecorder, StopsAddingAtTwoThousandActions) {
    Recording r;
    r.actions.assign(kMaxMacroActions, MacroAction{10, kA, 0});
    r.selected = 5;
    // At the limit the event is still swallowed, but the list, the selection and the delays stay
    // as they were.
    EXPECT_EQ(r.feed(press(0x41, kA), 1100), KeyEventDisposition::Swallow);
    EXPECT_EQ(r.actions.size(), kMaxMacroActions);
    EXPECT_EQ(r.selected, 5u);
    EXPECT_EQ(r.actions[5].delay, 10u);
}

TEST(MacroRecorder, TogglingStopsAndRestartsTheClock) {
    Recording r(1, 1000);
    // The second toggle stops recording and returns false; the next press then passes on.
    EXPECT_FALSE(r.recorder.toggleRecording(2000));
    EXPECT_EQ(r.feed(press(0x41, kA), 2100), KeyEventDisposition::PassOn);
    // Restarting resets the clock to 5000, so the earlier press leaves no trace.
    EXPECT_TRUE(r.recorder.toggleRecording(5000));
    r.feed(press(0x41, kA), 5100);
    r.feed(release(0x41, kA), 5200);
    EXPECT_EQ(r.actions, (std::vector<MacroAction>{{100, kA, 0}, {0, kA, 1}}));
}

struct CaptureCase {
    const char* what;
    RecorderKeyEvent event;
    bool keyboardMode;
    KeyEventDisposition disposition;
    std::optional<KeyCode> captured;
};

class KeyCaptureRules : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(KeyCaptureRules, TakeTheRightKeys) {
    const CaptureCase& c = GetParam();
    const CaptureOutcome outcome = captureKeyEvent(c.event, c.keyboardMode);
    EXPECT_EQ(outcome.disposition, c.disposition) << c.what;
    EXPECT_EQ(outcome.captured, c.captured) << c.what;
}

constexpr auto kSwallow = KeyEventDisposition::Swallow;
constexpr auto kPassOn = KeyEventDisposition::PassOn;

// In keyboard mode a normal key is taken only on its first non-repeat press. Print Screen is taken
// on release. In mouse mode only the Win and menu keys are taken, yet ordinary keys are still
// swallowed. Media keys pass on in either mode.
INSTANTIATE_TEST_SUITE_P(
    Events, KeyCaptureRules,
    ::testing::Values(
        CaptureCase{"A press", press(0x41, kA), true, kSwallow, kA},
        CaptureCase{"A release", release(0x41, kA), true, kSwallow, std::nullopt},
        CaptureCase{"A repeat", press(0x41, kA, true), true, kSwallow, std::nullopt},
        CaptureCase{"A in mouse mode", press(0x41, kA), false, kSwallow, std::nullopt},
        CaptureCase{"Print Screen release", release(0x2C, kPrintScreen), true, kSwallow,
                    kPrintScreen},
        CaptureCase{"Insert", press(0x2D, 0x152), true, kSwallow, KeyCode{0x152}},
        CaptureCase{"volume up", press(0xAF, 0x130), true, kPassOn, std::nullopt},
        CaptureCase{"Win in mouse mode", press(0x5B, 0x15B), false, kSwallow, KeyCode{0x15B}},
        CaptureCase{"Right Win release", release(0x5C, 0x15C), false, kSwallow, KeyCode{0x15C}},
        CaptureCase{"menu key in mouse mode", press(0x5D, 0x15D), false, kSwallow,
                    KeyCode{0x15D}}));

}  // namespace
}  // namespace tessera
