#pragma once
// The profile logic's view of the windows (ProfileWindows), answered by the main window's
// controls and the windows plugged into it. Called from the window's thread and from the
// thread running a transaction; what touches a widget runs on the window's thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/profiles/ProfileWindows.h"

class QObject;

namespace tessera {

struct AppServices;
class DeviceLink;
class KeyAssignments;
class MainWindowControls;
class MainWindowPart;

class ProfileWindowsAdapter : public ProfileWindows {
  public:
    ProfileWindowsAdapter(QObject& window, AppServices& app, MainWindowControls& controls,
                          const std::vector<std::unique_ptr<MainWindowPart>>& parts);
    // Set once they exist (they are built with this adapter).
    void attach(DeviceLink& link, KeyAssignments& assignments);

    // Every key button from a copy of the working profile, on the window's thread.
    void refreshKeyButtons() override;
    void pendingChangesChanged(bool pending) override;
    void keysReset() override;
    void profileMenuChanged(const ProfileMenuModel& menu) override;
    int openCompositeEditors() const override;
    bool profileDialogOpen() const override;
    bool profileDialogApplyEnabled() const override;
    void profileDialogShowActive(int profile) override;

    // The profile menu's and the button menu's commands go here.
    void setMenuCommand(std::function<void(int)> command) { menuCommand_ = std::move(command); }

  private:
    QObject& window_;
    AppServices& app_;
    MainWindowControls& controls_;
    const std::vector<std::unique_ptr<MainWindowPart>>& parts_;
    DeviceLink* link_ = nullptr;
    KeyAssignments* assignments_ = nullptr;
    std::function<void(int)> menuCommand_;
};

}  // namespace tessera
