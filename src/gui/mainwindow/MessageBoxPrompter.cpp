/*
 * Turns Prompter's messages and questions into MessageBoxes calls over the main window, looking
 * text keys up in the language tables first.
 */
#include "gui/mainwindow/MessageBoxPrompter.h"

#include <QWidget>

#include "core/lang/LanguageTables.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/UiThread.h"

namespace tessera {

void MessageBoxPrompter::showMessage(std::string_view textKey) {
    showText(lang_.text(textKey));
}

void MessageBoxPrompter::showText(std::string_view text) {
    // Only said: the work that says it (often a transaction on its worker) goes on.
    MessageBoxes::notify(&window_,
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool MessageBoxPrompter::askYesNo(std::string_view textKey) {
    return askYesNoText(lang_.text(textKey));
}

bool MessageBoxPrompter::askYesNoText(std::string_view text) {
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    bool yes = false;
    // runOnUiThread shows the box on the window's thread, and the question waits for its answer,
    // so the captured `yes` holds that answer when it is returned.
    runOnUiThread(&window_, [&] { yes = MessageBoxes::askYesNo(&window_, shown); });
    return yes;
}

}  // namespace tessera
