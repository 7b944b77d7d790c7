/*
 * Turns live key events into actions inserted into a caller-owned action list at the caller's
 * selection. onKeyEvent filters each event, maps the Windows keys itself and other keys through
 * keyOfEvent, and measures the pause since lastEventTick_. It then hands the action to record,
 * which calls addAction and moves the selection onto the new action. toggleRecording must come
 * first, because it sets the tick and Windows-key state that later events compare against.
 */
#include "core/macros/MacroRecorder.h"

#include <algorithm>

#include "core/keys/KeyCodes.h"
#include "core/macros/MacroDelay.h"

namespace tessera {

namespace {

constexpr std::uint32_t kVkLeftWindows = 0x5B;
constexpr std::uint32_t kVkRightWindows = 0x5C;
constexpr KeyCode kLeftWindows = 0x15B;
constexpr KeyCode kRightWindows = 0x15C;
// The synthesised press of a release-only key comes this long before its release.
constexpr std::uint64_t kReleaseOnlyPressPauseMs = 2;

bool isReleaseOnly(KeyCode key) {
    return std::find(ReleaseOnlyKeys.begin(), ReleaseOnlyKeys.end(), key) != ReleaseOnlyKeys.end();
}

}  // namespace

std::optional<std::size_t> addAction(std::vector<MacroAction>& actions,
                                     std::optional<std::size_t> selected, std::uint64_t pauseMs,
                                     KeyCode key, bool isRelease, int recordDelayMode) {
    if (actions.size() >= kMaxMacroActions) return std::nullopt;
    // Both modes go through roundDelay: a measured 1234 ms becomes 1230, and 50000 becomes 40000.
    const std::uint32_t pause = roundDelay(recordDelayMode == 0 ? kFixedRecordPauseMs : pauseMs);
    const std::size_t at =
        (selected && *selected < actions.size()) ? *selected + 1 : actions.size();
    MacroAction action{0, key, static_cast<std::uint16_t>(isRelease ? 1 : 0)};
    // A pause belongs to the action before: with A(100), B(0), A selected and a pause of 70, the
    // new C goes to position 1 and takes A's 100, while A gets 70, giving A 70, C 100, B 0.
    if (at > 0) {
        action.delay = actions[at - 1].delay;
        actions[at - 1].delay = pause;
    }
    actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(at), action);
    return at;
}

bool MacroRecorder::toggleRecording(std::uint64_t nowMs) {
    recording_ = !recording_;
    if (recording_) {
        // The first event's pause is measured from the moment recording starts.
        lastEventTick_ = nowMs;
        // Clears the Windows-key memory, so a key still held from before is recorded on its next
        // press.
        lastWindowsKey_ = 0;
    }
    return recording_;
}

void MacroRecorder::record(KeyCode key, bool isRelease, std::uint64_t pauseMs,
                           std::vector<MacroAction>& actions,
                           std::optional<std::size_t>& selected) {
    // When the list is full, nothing is added and the selection stays where it was.
    if (const auto at = addAction(actions, selected, pauseMs, key, isRelease, recordDelayMode_)) {
        selected = at;
    }
}

KeyEventDisposition MacroRecorder::onKeyEvent(const RecorderKeyEvent& event, std::uint64_t nowMs,
                                              std::vector<MacroAction>& actions,
                                              std::optional<std::size_t>& selected) {
    if (!recording_) return KeyEventDisposition::PassOn;
    const bool windowsKey =
        event.virtualKey == kVkLeftWindows || event.virtualKey == kVkRightWindows;
    const KeyCode key = windowsKey
                            ? (event.virtualKey == kVkLeftWindows ? kLeftWindows : kRightWindows)
                            : keyOfEvent(event.virtualKey, event.keyData);
    // Tested before the auto-repeat check, so media keys pass on even when repeated.
    if (key == kNoKey || isMediaKey(key)) return KeyEventDisposition::PassOn;
    // A held key repeats its press and, on this desktop, its release too: neither is a
    // real event; only the first press and the final release are.
    if (event.isAutoRepeat) return KeyEventDisposition::Swallow;
    // Windows keys detect repeats by virtual key instead of by the auto-repeat flag.
    if (windowsKey) return onWindowsKey(event, key, nowMs, actions, selected);

    // These keys count from their release only, whether or not the press was seen.
    if (isReleaseOnly(key)) {
        if (!event.isRelease) return KeyEventDisposition::Swallow;
        // The pause passed here goes to the action before the synthesised press, and roundDelay(2)
        // = 0; the measured pause recorded next becomes the press's own delay.
        record(key, false, kReleaseOnlyPressPauseMs, actions, selected);
    }
    // A clock reading older than the last event gives 0 instead of wrapping the unsigned
    // subtraction.
    const std::uint64_t pause = nowMs >= lastEventTick_ ? nowMs - lastEventTick_ : 0;
    record(key, event.isRelease, pause, actions, selected);
    lastEventTick_ = nowMs;
    return KeyEventDisposition::Swallow;
}

KeyEventDisposition MacroRecorder::onWindowsKey(const RecorderKeyEvent& event, KeyCode key,
                                                std::uint64_t nowMs,
                                                std::vector<MacroAction>& actions,
                                                std::optional<std::size_t>& selected) {
    // A held Windows key repeats its press; only the first one counts.
    const bool isNew = event.isRelease || event.virtualKey != lastWindowsKey_;
    // A release clears the memory, so the next press of the same key counts again; left then right
    // Windows counts both, because the virtual keys differ.
    lastWindowsKey_ = event.isRelease ? 0 : event.virtualKey;
    if (!isNew) return KeyEventDisposition::Swallow;
    const std::uint64_t pause = nowMs >= lastEventTick_ ? nowMs - lastEventTick_ : 0;
    record(key, event.isRelease, pause, actions, selected);
    lastEventTick_ = nowMs;
    return KeyEventDisposition::Swallow;
}

}  // namespace tessera
