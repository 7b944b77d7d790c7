#pragma once
// Ctrl+Tab and Ctrl+Shift+Tab on a dialog with pages chosen by picture buttons: they press the
// next or the previous enabled page button after the selected one, round in a circle.

#include <vector>

class QWidget;

namespace tessera {

class CPngButton;

void installPageSwitching(QWidget& dialog, std::vector<CPngButton*> pageButtons);

}  // namespace tessera
