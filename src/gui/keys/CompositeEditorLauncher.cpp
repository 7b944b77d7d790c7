/*
 * Builds the key editor dialog the first time it is needed and opens it for one key of the active
 * profile, one editor at a time. ensureDialog creates the dialog, loads its skin and connects its
 * signals. openForButton checks the request, then opens the editor on the key's slot and draws the
 * clicked button pressed. The dialog's closedFor signal releases that button and sets open_ back
 * to 0, so open_ is 1 exactly while an editor is open.
 */
#include "gui/keys/CompositeEditorLauncher.h"

#include "core/keys/KeyCodes.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/ProfileMessages.h"
#include "gui/app/AppServices.h"
#include "gui/app/MessageBoxes.h"
#include "gui/keys/Tessera_DlgComposite.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {

namespace {

// The last entry of the G button table. An opening for this control is flagged as the macro-only
// case.
constexpr int kG9Control = GKeyButtonTable[kGKeyButtons - 1];

}  // namespace

CompositeEditorLauncher::CompositeEditorLauncher(QWidget& window, AppServices& app,
                                                 WorkingProfile& working, WindowHooks hooks)
    : QObject(&window), window_(window), app_(app), working_(working), hooks_(std::move(hooks)) {}

bool CompositeEditorLauncher::ensureDialog() {
    if (dialog_) return true;
    auto* dialog =
        new Tessera_DlgComposite(&window_, QString::fromStdString(app_.paths.compositeIni),
                                 QString::fromStdString(app_.paths.compositeFolder), working_,
                                 app_.state.workingProfileLock, app_.lang, app_.settings);
    // On a skin failure the dialog is deleted and dialog_ stays null, so a later opening builds
    // and loads it again.
    if (const SkinLoadResult loaded = dialog->initDialog(); !loaded) {
        delete dialog;
        hooks_.skinFailed(loaded.reason);
        return false;
    }
    connect(dialog, &Tessera_DlgComposite::applied, this, [this] { hooks_.applied(); });
    // The only place open_ returns to 0 and the pressed button is released, whether the editor
    // closed by OK, Cancel or close().
    connect(dialog, &Tessera_DlgComposite::closedFor, this, [this] {
        if (pressed_) pressed_->setDown(false);
        pressed_.clear();
        open_ = 0;
    });
    dialog_ = dialog;
    return true;
}

bool CompositeEditorLauncher::openForButton(int controlId) {
    // A second opening is refused while open_ is 1.
    if (open_) return false;
    const auto ref = keyButtonOfControl(controlId);
    const int profile = app_.state.activeProfileIndex;
    if (!ref) return false;
    // Only profile indices 0 to 2 are editable; any other index, such as a negative one, only
    // shows a message.
    if (profile < 0 || profile > 2) {
        MessageBoxes::inform(
            &window_, QString::fromStdString(app_.lang.text(profile_text::kNoActiveProfile)));
        return false;
    }
    if (!ensureDialog()) return false;
    // Reduces the entry index from the button table to the key's slot within one block of
    // kKeyEntriesPerBlock entries.
    const KeySlot slot = entryIndexOfButton(profile, *ref, hooks_.bankB()) % kKeyEntriesPerBlock;
    // Set before the dialog is shown, because openFor returns at once and other threads read open_
    // to refuse a profile switch.
    open_ = 1;
    pressed_ = hooks_.button(controlId);
    if (pressed_) pressed_->setDown(true);
    dialog_->openFor(EditorTarget{slot, controlId, controlId == kG9Control, profile});
    return true;
}

bool CompositeEditorLauncher::openForMacroButton() {
    return openForButton(kG9Control);
}

void CompositeEditorLauncher::close() {
    // Rejecting stores nothing; the closedFor handler then clears the pressed button and open_.
    if (dialog_ && open_) dialog_->reject();
}

Tessera_DlgComposite* CompositeEditorLauncher::dialog() const {
    return dialog_.data();
}

void CompositeEditorLauncher::applyLanguage(int index) {
    if (dialog_) dialog_->applyLanguage(index);
}

}  // namespace tessera
