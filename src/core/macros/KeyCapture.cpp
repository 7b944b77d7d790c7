/*
 * Classifies one key event on the single-key page. The two Windows keys and the menu key map
 * straight to fixed key codes; every other key goes through keyOfEvent. The selected mode and the
 * kind of event then decide whether a key is captured.
 */
#include "core/macros/KeyCapture.h"

#include "core/keys/KeyCodes.h"

namespace tessera {

namespace {

constexpr KeyCode kPrintScreen = 0x137;

}  // namespace

CaptureOutcome captureKeyEvent(const RecorderKeyEvent& event, bool keyboardModeSelected) {
    switch (event.virtualKey) {
        case 0x5B:
            return {KeyEventDisposition::Swallow, KeyCode{0x15B}};
        case 0x5C:
            return {KeyEventDisposition::Swallow, KeyCode{0x15C}};
        case 0x5D:
            return {KeyEventDisposition::Swallow, KeyCode{0x15D}};
        default:
            break;
    }
    const KeyCode key = keyOfEvent(event.virtualKey, event.keyData);
    if (key == kNoKey || isMediaKey(key)) return {KeyEventDisposition::PassOn, std::nullopt};
    // Print Screen counts even on a release or an auto-repeat.
    const bool counts = (!event.isRelease && !event.isAutoRepeat) || key == kPrintScreen;
    if (keyboardModeSelected && counts) return {KeyEventDisposition::Swallow, key};
    return {KeyEventDisposition::Swallow, std::nullopt};
}

}  // namespace tessera
