/*
 * Creates the profile dialog once, when the part is built, and gives it the paths, language,
 * settings and profile manager, plus three callbacks: the keyboard's active profile index, running
 * work through the window's transaction runner, and opening help. The main window's
 * profile-manager request opens it modally, and a lost device or the exit rejects it if it is
 * shown. The other methods pass questions on to the dialog.
 */
#include "gui/profiles/ProfileDialogPart.h"

#include <cstdio>
#include <cstdlib>

#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/ExternalOpener.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/skin/CBaseDialog.h"

namespace tessera {

ProfileDialogPart::ProfileDialogPart(MainWindowContext& context)
    : MainWindowPart(&context.window), context_(context) {
    AppServices& app = context.app;
    // The dialog keeps lambdas that capture `context` and `app` by reference, so both must outlive
    // this part.
    dialog_ = std::make_unique<CTessera_DlgProfile>(
        &context.window,
        CTessera_DlgProfile::Services{
            app.paths, app.lang, app.settings, context.profileManager,
            [&app] { return app.keyboard.activeProfileIndex.load(); },
            [&context](const std::function<void()>& work) { return context.runner.run(work); },
            [&context, &app] {
                ExternalOpener::openHelp(&context.window, app.paths.helpFolder, app.lang);
            }});
    connect(&context.events, &MainWindowEvents::profileManagerRequested, this,
            &ProfileDialogPart::open);
    for (auto closing : {&MainWindowEvents::deviceLost, &MainWindowEvents::exiting}) {
        connect(&context.events, closing, this, [this] {
            if (dialog_->isOpenNow()) dialog_->reject();
        });
    }
}

ProfileDialogPart::~ProfileDialogPart() = default;

void ProfileDialogPart::open() {
    // The modal dialog's nested event loop still delivers requests, so a second one returns here
    // instead of nesting another exec().
    if (dialog_->isOpenNow()) return;
    if (const SkinLoadResult skin = dialog_->prepare(); !skin) {
        // Like every skinned window: without its pictures the program cannot go on.
        std::fprintf(stderr, "tessera: %s\n", qPrintable(skin.reason));
        // std::_Exit ends the process at once with status 0, without running destructors or atexit
        // handlers.
        std::_Exit(0);
    }
    dialog_->exec();
}

bool ProfileDialogPart::profileDialogOpen() const {
    return dialog_->isOpenNow();
}

bool ProfileDialogPart::profileDialogApplyEnabled() const {
    return dialog_->applyEnabled();
}

void ProfileDialogPart::profileDialogShowActive(int profile) {
    dialog_->showActive(profile);
}

std::unique_ptr<MainWindowPart> createProfileDialogPart(MainWindowContext& context) {
    return std::make_unique<ProfileDialogPart>(context);
}

}  // namespace tessera
