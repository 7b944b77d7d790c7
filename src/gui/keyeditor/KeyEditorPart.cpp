/*
 * Opens the composite key editor for a main-window control and tracks that at most one editor is
 * open. The constructor wires the window's events: an edit request calls open, device loss and
 * exit call close, and a language change relabels the dialog if it exists. open maps the control
 * to its key slot in the active profile, builds the dialog on first use, draws the button pressed
 * and hands the dialog its target. The dialog's closedFor signal lifts the button and clears
 * open_, and its applied signal marks the assignments pending and redraws the key buttons.
 */
#include "gui/keyeditor/KeyEditorPart.h"

#include <cstdio>
#include <cstdlib>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyCodes.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "gui/keyeditor/Tessera_DlgComposite.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {

namespace {

// The last entry of the G-key button table; open treats it as G9, whose editor shows macros only.
constexpr int kG9Control = GKeyButtonTable[kGKeyButtons - 1];

}  // namespace

std::unique_ptr<MainWindowPart> createKeyEditorPart(MainWindowContext& context) {
    return std::make_unique<KeyEditorPart>(context);
}

KeyEditorPart::KeyEditorPart(MainWindowContext& context) : context_(context) {
    MainWindowEvents& events = context.events;
    connect(&events, &MainWindowEvents::keyEditRequested, this, &KeyEditorPart::open);
    connect(&events, &MainWindowEvents::deviceLost, this, &KeyEditorPart::close);
    connect(&events, &MainWindowEvents::exiting, this, &KeyEditorPart::close);
    connect(&events, &MainWindowEvents::languageChanged, this, [this](int index) {
        if (dialog_) dialog_->applyLanguage(index);
    });
}

void KeyEditorPart::ensureDialog() {
    if (dialog_) return;
    AppServices& app = context_.app;
    auto* dialog = new Tessera_DlgComposite(
        &context_.window, QString::fromStdString(app.paths.compositeIni),
        QString::fromStdString(app.paths.compositeFolder), app.working, app.lang, app.settings);
    if (const SkinLoadResult loaded = dialog->initDialog(); !loaded) {
        // A skin picture that cannot be loaded ends the program, as at start-up.
        std::fprintf(stderr, "tessera: %s\n", qPrintable(loaded.reason));
        // _Exit ends the process at once, without atexit handlers or static destructors.
        std::_Exit(0);
    }
    connect(dialog, &Tessera_DlgComposite::applied, this, [this] {
        context_.assignments.setPendingChanges(true);
        context_.profiles.windows.refreshKeyButtons();
    });
    connect(dialog, &Tessera_DlgComposite::closedFor, this, [this] {
        if (pressed_) pressed_->setDown(false);
        pressed_.clear();
        open_ = 0;
    });
    dialog_ = dialog;
}

bool KeyEditorPart::open(int controlId) {
    // One editor at a time: open_ is set below and cleared only when the dialog reports closedFor.
    if (open_) return false;
    // The macro button edits G9's macros.
    const int keyControl = controlId == control::kMacro ? kG9Control : controlId;
    const auto button = keyButtonOfControl(keyControl);
    if (!button) return false;
    const int profile = context_.app.keyboard.activeProfileIndex;
    // Only indexes 0 to 2 are accepted; any other value, such as a negative one, shows the
    // no-profile message instead.
    if (profile < 0 || profile > 2) {
        context_.prompter.showMessage(profile_text::kNoActiveProfile);
        return false;
    }
    ensureDialog();
    const KeySlot slot =
        entryIndexOfButton(profile, *button, context_.link.gKeyBankB()) % kKeyEntriesPerBlock;
    open_ = 1;
    // The control that was clicked is drawn pressed, so for the macro button it is that button and
    // not G9's.
    pressed_ = context_.controls.button(controlId);
    if (pressed_) pressed_->setDown(true);
    dialog_->openFor(EditorTarget{slot, controlId, keyControl == kG9Control, profile,
                                  context_.app.keyboard.defaultLayer()});
    return true;
}

void KeyEditorPart::close() {
    // reject ends in the dialog's done, which emits closedFor, so the same cleanup runs as for
    // Cancel.
    if (dialog_ && open_) dialog_->reject();
}

}  // namespace tessera
