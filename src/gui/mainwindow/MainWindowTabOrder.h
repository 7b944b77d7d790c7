#pragma once
// The main window's Tab order as the eye reads it: the title bar, the profile row, the key grid,
// the lighting panel top to bottom, the device settings and links on the right, then the
// buttons along the bottom.

class QWidget;

namespace tessera {

class KeyButtonPanel;

// Once every control of the window exists (the panel's too).
void applyMainWindowTabOrder(QWidget& window, const KeyButtonPanel& keys);

}  // namespace tessera
