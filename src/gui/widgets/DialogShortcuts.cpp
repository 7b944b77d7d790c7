/*
 * Adds shortcuts owned by the dialog: Ctrl+Tab and Ctrl+Shift+Tab step through page buttons
 * starting from the selected one, and Ctrl+Return clicks a confirm button. Each QShortcut is a
 * child of the dialog and lives as long as it does.
 */
#include "gui/widgets/DialogShortcuts.h"

#include <QKeySequence>
#include <QShortcut>
#include <algorithm>

#include "gui/widgets/CPngButton.h"

namespace tessera {
namespace {

void pressNeighbour(const std::vector<CPngButton*>& pages, int step) {
    const auto selected =
        std::find_if(pages.begin(), pages.end(), [](CPngButton* b) { return b->isSelected(); });
    const int count = static_cast<int>(pages.size());
    // With no page selected the search starts at index 0, so a forward step lands on index 1 and a
    // backward step lands on the last button.
    int at = selected == pages.end() ? 0 : static_cast<int>(selected - pages.begin());
    // At most count-1 other buttons are tried, so the selected one is never pressed again; with
    // zero or one button nothing happens. Adding count before % keeps a step of -1 non-negative.
    for (int tried = 1; tried < count; ++tried) {
        at = (at + step + count) % count;
        CPngButton* page = pages[static_cast<std::size_t>(at)];
        if (page->isEnabled() && page->isVisible()) {
            page->click();
            return;
        }
    }
}

}  // namespace

void installPageSwitching(QWidget& dialog, std::vector<CPngButton*> pageButtons) {
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), &dialog);
    // Qt reports Shift+Tab as Key_Backtab, so the backward shortcut is registered with that key.
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), &dialog);
    QObject::connect(next, &QShortcut::activated, &dialog,
                     [pageButtons] { pressNeighbour(pageButtons, 1); });
    QObject::connect(previous, &QShortcut::activated, &dialog,
                     [pageButtons] { pressNeighbour(pageButtons, -1); });
}

void installConfirmShortcut(QWidget& dialog, CPngButton& ok) {
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), &dialog);
    // Using ok as the context object drops the connection if the button is destroyed before the
    // dialog.
    QObject::connect(confirm, &QShortcut::activated, &ok, [&ok] {
        if (ok.isEnabled() && ok.isVisible()) ok.click();
    });
}

}  // namespace tessera
