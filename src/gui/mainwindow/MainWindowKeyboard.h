#pragma once
// The main window from the keyboard, beyond what its buttons do themselves: Ctrl+1, Ctrl+2
// and Ctrl+3 press the profile buttons, and Return on a focused button presses it (the window
// swallows Return and Escape everywhere else, so that neither hides it).

class QWidget;

namespace tessera {

class MainWindowControls;

void installMainWindowKeyboard(QWidget& window, const MainWindowControls& controls);

// True when `key` pressed on `target` should reach it: Return or Enter on a focused button.
bool pressesFocusedButton(const QWidget* target, int key);

}  // namespace tessera
