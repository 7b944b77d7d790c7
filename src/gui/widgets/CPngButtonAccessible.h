#pragma once
// What assistive technology reads of a skinned image button: a push button as the toolkit
// describes it, checked while its owner shows it selected (the chosen profile, report rate,
// editor page), so that a screen reader announces the choice when it changes.

#include <QAccessibleWidget>

namespace tessera {

class CPngButton;

// Installs the interface for every CPngButton; once is enough, more calls change nothing.
void installCPngButtonAccessible();

// Tells assistive technology that `button`'s selection changed.
void announceSelectionChange(CPngButton& button);

}  // namespace tessera
