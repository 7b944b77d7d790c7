#pragma once
// The order Tab goes through a window's controls, set as the eye reads them rather than left in
// the order the controls were made.

#include <vector>

class QWidget;

namespace tessera {

// Tab goes through `stops` one after the other; a null entry (a control this window lacks) is
// passed over. A container that takes no focus itself (a page) stands for the controls inside
// it, in their own order. The first stop keeps its place in the window's chain.
void chainTabOrder(const std::vector<QWidget*>& stops);

}  // namespace tessera
