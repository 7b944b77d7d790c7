#include "gui/mainwindow/KeyboardHistoryPart.h"

#include <cstdio>

#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/Prompter.h"
#include "core/snapshot/KeyboardStateKeeper.h"
#include "core/snapshot/SnapshotHistory.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/skin/CBaseDialog.h"

namespace tessera {

KeyboardHistoryPart::KeyboardHistoryPart(MainWindowContext& context)
    : MainWindowPart(&context.window),
      context_(context),
      history_(std::make_unique<SnapshotHistory>(SnapshotHistory::forCurrentUser())),
      keeper_(std::make_unique<KeyboardStateKeeper>(
          context.link, context.app.working, context.app.lang, context.app.paths, *history_)) {
    context.link.setBeforeWrite([this](DeviceLink::WriteArea area) {
        if (area == DeviceLink::WriteArea::Keys) {
            // Writes of keys outside the window's own changes (a command run for the
            // command-line tool) are kept by that command.
            if (const std::string what = context_.runner.takeChange(); !what.empty()) keep(what);
        } else if (lightingSessionOpen_.exchange(false)) {
            keep("lighting");
        }
    });
    connect(&context.events, &MainWindowEvents::lightingPanelSwitched, this, [this](bool open) {
        if (open) lightingSessionOpen_ = true;
    });
}

// The main window ends the device link before its parts: the hook never outlives this.
KeyboardHistoryPart::~KeyboardHistoryPart() = default;

void KeyboardHistoryPart::keep(const std::string& what) {
    // A state that cannot be kept does not stop the change: the user asked for it, and the
    // keyboard is as it would have been without a history.
    std::string problem;
    switch (keeper_->keep(what, problem)) {
        case KeepOutcome::Kept:
            unsavedTold_ = false;
            return;
        case KeepOutcome::Unread:
            std::fprintf(stderr, "tessera: the state before %s was not kept in the history: %s\n",
                         what.c_str(), problem.c_str());
            return;
        case KeepOutcome::Unsaved:
            std::fprintf(stderr, "tessera: the state before %s could not be saved in %s (%s)\n",
                         what.c_str(), history_->folder().c_str(), problem.c_str());
            // Once per run of failures: a full disk fails every change until space is freed.
            // Said from the thread that runs the change: the message is queued to the
            // window's thread, which the change does not wait for.
            if (!unsavedTold_.exchange(true)) {
                context_.prompter.showText(formatWithTexts(
                    context_.app.lang.text("HISTORY_NOT_KEPT"), {history_->folder(), problem}));
            }
            return;
    }
}

std::unique_ptr<MainWindowPart> createKeyboardHistoryPart(MainWindowContext& context) {
    return std::make_unique<KeyboardHistoryPart>(context);
}

}  // namespace tessera
