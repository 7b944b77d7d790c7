/*
 * Adds Ctrl+1..3 shortcuts that press the three profile buttons, and decides which Return or Enter
 * presses should reach a focused button.
 */
#include "gui/mainwindow/MainWindowKeyboard.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

#include "core/keys/ControlIds.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {

void installMainWindowKeyboard(QWidget& window, const MainWindowControls& controls) {
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
    for (int profile = 0; profile < 3; ++profile) {
        CPngButton* button = controls.button(control::kProfile1 + profile);
        // A profile id that the controls do not know gets no shortcut.
        if (!button) continue;
        // Ctrl+1 presses profile 0, Ctrl+2 profile 1 and Ctrl+3 profile 2; the shortcut belongs to
        // the window, so it fires wherever the focus is inside it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | digits[profile]), &window);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            // As a click would: not while the button is disabled or hidden.
            if (button->isEnabled() && button->isVisible()) button->click();
        });
    }
}

bool pressesFocusedButton(const QWidget* target, int key) {
    const auto* button = qobject_cast<const QAbstractButton*>(target);
    return button && button->hasFocus() && (key == Qt::Key_Return || key == Qt::Key_Enter);
}

}  // namespace tessera
