#pragma once
// The windows the main window opens, each a class of its own: the composite key editor, the
// lighting panel and the profile manager. Each is created once by its factory below, after
// the main window's context exists, and lives as long as the main window. It connects to
// MainWindowEvents for what it follows and answers the few questions the profile logic asks
// through the overrides here.
//
// The overrides are called from the thread that runs a transaction as well as from the
// window's thread: keep them short, and reach widgets through runOnUiThread (UiThread.h).

#include <QObject>

namespace tessera {

struct MainWindowContext;

class MainWindowPart : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Composite editors open now: a profile switch is refused while one is open.
    virtual int openCompositeEditors() const { return 0; }
    // The profile manager dialog is open, and its list has changes not yet applied.
    virtual bool profileDialogOpen() const { return false; }
    virtual bool profileDialogApplyEnabled() const { return false; }
    // The active profile changed while the profile dialog is open: check row `profile`.
    virtual void profileDialogShowActive(int /*profile*/) {}
    // The active profile's keys were just reset, before they are applied.
    virtual void keysReset() {}
};

// Each window declares its factory in its own folder's part header, in a library after this
// one; only the main window calls them.

// The history of the keyboard's states (this folder).
std::unique_ptr<MainWindowPart> createKeyboardHistoryPart(MainWindowContext& context);

}  // namespace tessera
