#pragma once
// What the profile logic needs from the windows: redraws it asks for and the editing state
// of the composite editor and the profile manager dialog. The program implements it in the
// main window; programs without windows use NoProfileWindows.

#include "core/profiles/ProfileMenu.h"

namespace tessera {

class ProfileWindows {
  public:
    virtual ~ProfileWindows() = default;

    // Every key button shows its entry of the active profile's block again (assigned look,
    // tooltip, colour-selection mark).
    virtual void refreshKeyButtons() = 0;
    // PendingChanges changed: the main window's Apply button follows it.
    virtual void pendingChangesChanged(bool pending) = 0;
    // The keys of the active profile were just reset, before they are applied: the lighting
    // defaults follow here while the lighting panel is open.
    virtual void keysReset() = 0;
    // The profile menu (and the caption and tooltip of the profile button) changed.
    virtual void profileMenuChanged(const ProfileMenuModel& menu) = 0;

    // Number of composite editors open now.
    virtual int openCompositeEditors() const = 0;
    // The profile manager dialog is open, and its list has changes not yet applied.
    virtual bool profileDialogOpen() const = 0;
    virtual bool profileDialogApplyEnabled() const = 0;
    // The profile dialog checks row `profile` and disables its Apply.
    virtual void profileDialogShowActive(int profile) = 0;
};

// For programs without windows: nothing to redraw, no editor or dialog open.
class NoProfileWindows final : public ProfileWindows {
  public:
    void refreshKeyButtons() override {}
    void pendingChangesChanged(bool) override {}
    void keysReset() override {}
    void profileMenuChanged(const ProfileMenuModel&) override {}
    int openCompositeEditors() const override { return 0; }
    bool profileDialogOpen() const override { return false; }
    bool profileDialogApplyEnabled() const override { return false; }
    void profileDialogShowActive(int) override {}
};

}  // namespace tessera
