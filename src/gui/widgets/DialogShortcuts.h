#pragma once
// Shortcuts of a skinned dialog that hold even while the dialog takes every other key for
// itself (the key editor records them): the toolkit runs a shortcut before any filter sees
// the key.

#include <vector>

class QWidget;

namespace tessera {

class CPngButton;

// Ctrl+Tab and Ctrl+Shift+Tab press the next or the previous enabled page button after the
// selected one, round in a circle.
void installPageSwitching(QWidget& dialog, std::vector<CPngButton*> pageButtons);
// Ctrl+Return presses `ok` while it is enabled.
void installConfirmShortcut(QWidget& dialog, CPngButton& ok);

}  // namespace tessera
