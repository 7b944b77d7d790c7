#pragma once
// What happens in the main window that the windows it opens follow: each of them connects to
// these signals itself. Every signal is emitted on the window's thread.

#include <QObject>

namespace tessera {

class MainWindowEvents : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  signals:
    // The working profile and the active on-board profile were read again (a keyboard came,
    // another profile was switched to, a restore): whatever shows them redraws.
    void profileChanged();
    // The last keyboard went away: open editors and dialogs are cancelled.
    void deviceLost();
    // The language changed (index 0..3): every text is set again.
    void languageChanged(int index);
    // A keyboard arrived and its keys were read; the selected profile is its active one.
    void keyboardArrived();
    // The keyboard changed its lighting by itself (its notification 0x0401).
    void lightingChangedOnKeyboard();
    // A command of this program loaded a user lighting mode or painted a key: the user modes'
    // files changed with the keyboard's colours.
    void userModesChanged();
    // A Profile1..Profile3 button switched the keyboard to `profile`.
    void profileButtonSwitched(int profile);
    // A key button or G button was clicked (also while the lighting panel paints keys).
    void keyButtonClicked(int controlId);
    // The key editor opens for this control: a key button or G button, or the macro button
    // (control::kMacro) and G9, which edit macros only.
    void keyEditRequested(int controlId);
    // The profile button (control::kProfiles): the profile manager opens.
    void profileManagerRequested();
    // The exit command runs: every window the main window opened is closed now.
    void exiting();

    // Emitted by the lighting panel when it opens or closes: while it is open key clicks
    // paint keys instead of opening the key editor.
    void lightingPanelSwitched(bool open);
};

}  // namespace tessera
