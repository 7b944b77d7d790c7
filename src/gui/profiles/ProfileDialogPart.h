#pragma once
// The profile manager in the main window: the profile button (1005) opens it modally, a
// lost keyboard or the exit command closes it, and the profile logic asks it whether it is
// open and has changes not yet applied.

#include <memory>

#include "gui/mainwindow/MainWindowParts.h"

namespace tessera {

class CTessera_DlgProfile;

class ProfileDialogPart : public MainWindowPart {
    Q_OBJECT
  public:
    explicit ProfileDialogPart(MainWindowContext& context);
    ~ProfileDialogPart() override;

    bool profileDialogOpen() const override;
    bool profileDialogApplyEnabled() const override;
    void profileDialogShowActive(int profile) override;

    CTessera_DlgProfile& dialog() const { return *dialog_; }
    // Opens the dialog modally; returns when it has closed.
    void open();

  private:
    MainWindowContext& context_;
    std::unique_ptr<CTessera_DlgProfile> dialog_;
};

// Called once by the main window.
std::unique_ptr<MainWindowPart> createProfileDialogPart(MainWindowContext& context);

}  // namespace tessera
