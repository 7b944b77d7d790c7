#pragma once
// Records real key presses and releases, with their timing, into a macro's action list.
// The composite editor feeds it every key event of its window while recording; times are
// steady-clock milliseconds given by the caller.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/keys/KeyTables.h"
#include "core/macros/MacroRecord.h"

namespace tessera {

struct RecorderKeyEvent {
    std::uint32_t virtualKey = 0;
    std::uint32_t keyData = 0;  // scan code in bits 16..23, extended flag in bit 24
    bool isRelease = false;
    // Repeated by the desktop while the key is held: a press, or a release followed by
    // another press (Qt repeats both).
    bool isAutoRepeat = false;
};

enum class KeyEventDisposition {
    PassOn,   // the event goes on to the window and the system
    Swallow,  // the recorder took it; the dialog must not react to it
};

// Keys that the keyboard's firmware reports as a release only: a release records a press
// followed by the release.
inline constexpr std::array<KeyCode, 4> ReleaseOnlyKeys = {0x054, 0x071, 0x072, 0x137};

inline constexpr std::uint32_t kFixedRecordPauseMs = 50;

// Inserts one action after the selected one (at the end when none is selected). The
// action before it takes `pauseMs` as its delay and the new one takes that action's
// previous delay; an action landing first gets 0. With recordDelayMode 0 every pause is
// 50 ms; pauses are cut to 40000 and rounded down to 10 ms. Returns the new action's
// position (the new selection), or nothing when the list already holds 2000 actions.
std::optional<std::size_t> addAction(std::vector<MacroAction>& actions,
                                     std::optional<std::size_t> selected, std::uint64_t pauseMs,
                                     KeyCode key, bool isRelease, int recordDelayMode);

class MacroRecorder {
  public:
    // recordDelayMode: 1 records the measured pauses, 0 a fixed pause of 50 ms.
    explicit MacroRecorder(int recordDelayMode = 1) : recordDelayMode_(recordDelayMode) {}

    bool recording() const { return recording_; }
    int recordDelayMode() const { return recordDelayMode_; }
    void setRecordDelayMode(int mode) { recordDelayMode_ = mode == 0 ? 0 : 1; }

    // Starts (the pause before the first event is measured from now) or stops recording.
    // Returns whether it records afterwards.
    bool toggleRecording(std::uint64_t nowMs);
    void stop() { recording_ = false; }

    // One key event of the editor's window. While recording, every taken event is swallowed
    // and may add actions at the selection, which then moves to the last added action. Not
    // recording, key 0 and the multimedia keys pass on.
    KeyEventDisposition onKeyEvent(const RecorderKeyEvent& event, std::uint64_t nowMs,
                                   std::vector<MacroAction>& actions,
                                   std::optional<std::size_t>& selected);

  private:
    KeyEventDisposition onWindowsKey(const RecorderKeyEvent& event, KeyCode key,
                                     std::uint64_t nowMs, std::vector<MacroAction>& actions,
                                     std::optional<std::size_t>& selected);
    void record(KeyCode key, bool isRelease, std::uint64_t pauseMs,
                std::vector<MacroAction>& actions, std::optional<std::size_t>& selected);

    bool recording_ = false;
    std::uint64_t lastEventTick_ = 0;
    std::uint32_t lastWindowsKey_ = 0;  // the Windows key last seen pressed, 0 for none
    int recordDelayMode_ = 1;
};

}  // namespace tessera
