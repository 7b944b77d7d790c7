#pragma once
// What the device side tells the main window. The program implements it with queued calls
// into the window (blocking ones wait until the window has handled them); tests record the
// calls. Every method is called from a worker thread of the device link, never from the
// thread that owns the window.
//
// Once the window is gone (shutdown), the blocking calls must return at once instead of
// waiting for a window that no longer handles them.

#include <string_view>

namespace tessera {

inline constexpr int kTrayIconNoKeyboard = 128;  // state icon while no keyboard is attached
inline constexpr int kTrayIconKeyboard = 141;    // state icon while a keyboard is attached
inline constexpr int kTrayIconBusy = 142;        // shown while the keyboard is busy

class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;

    // A keyboard came (or the count changed between two non-zero values) and has been read:
    // reload the active profile and the lighting state. Returns once handled.
    virtual void sendProfile() = 0;
    // The last keyboard went away: close the editors. Returns once handled.
    virtual void sendDeviceLost() = 0;
    // The G-key bank changed: re-mark the G-key buttons. Returns once handled.
    virtual void sendLed() = 0;
    // Show the main window (first connection only); does not wait.
    virtual void postOpen() = 0;
    virtual void hideMainWindow() = 0;
    // Hand an icon to the tray (the window skips it when that icon is already shown).
    virtual void setTrayIcon(int iconId) = 0;
    // The keyboard changed its lighting itself: re-read the lighting state soon (one-shot).
    virtual void armReloadTimer() = 0;
    // Show the bank on the "AB" indicator and the G-key labels (A1..A5 or B1..B5).
    virtual void showBank(bool bankB) = 0;
    // A message box with the language text of this key and an OK button.
    virtual void showMessage(std::string_view textKey) = 0;
};

}  // namespace tessera
