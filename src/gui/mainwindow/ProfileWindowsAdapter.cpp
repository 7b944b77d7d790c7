/*
 * Answers the profile logic's ProfileWindows callbacks for the main window. Anything that touches
 * a widget goes through runOnUiThread to the window's thread. Questions about open dialogs and
 * composite editors are answered by asking each plugged-in MainWindowPart. Until attach() has run,
 * refreshKeyButtons reads bank B and colour selection as false. Profile menu commands go to
 * whatever setMenuCommand stored.
 */
#include "gui/mainwindow/ProfileWindowsAdapter.h"

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/profiles/KeyAssignments.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowParts.h"
#include "gui/mainwindow/ProfilePopupMenus.h"
#include "gui/mainwindow/UiThread.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {

ProfileWindowsAdapter::ProfileWindowsAdapter(
    QObject& window, AppServices& app, MainWindowControls& controls,
    const std::vector<std::unique_ptr<MainWindowPart>>& parts)
    : window_(window), app_(app), controls_(controls), parts_(parts) {}

void ProfileWindowsAdapter::attach(DeviceLink& link, KeyAssignments& assignments) {
    link_ = &link;
    assignments_ = &assignments;
}

void ProfileWindowsAdapter::refreshKeyButtons() {
    // The caller may hold the working profile's lock on another thread: show a copy.
    const WorkingProfile copy = app_.working.copy();
    // Null pointers before attach() give false rather than a dereference.
    const bool bankB = link_ && link_->gKeyBankB();
    const bool colourSelection = assignments_ && assignments_->colourSelectionMode();
    // Capturing by reference holds because runOnUiThread returns only after the work has run,
    // either inline or through a blocking queued call.
    runOnUiThread(&window_, [&] {
        controls_.keys().refresh(copy, app_.lang, app_.keyboard.activeProfileIndex, bankB,
                                 colourSelection);
    });
}

void ProfileWindowsAdapter::pendingChangesChanged(bool pending) {
    runOnUiThread(&window_, [&] { controls_.setApplyEnabled(pending); });
}

void ProfileWindowsAdapter::keysReset() {
    for (const auto& part : parts_) part->keysReset();
}

void ProfileWindowsAdapter::profileMenuChanged(const ProfileMenuModel& menu) {
    runOnUiThread(&window_, [&] {
        // menuCommand_ is read at click time, so a command set after the fill still applies; while
        // it is empty, clicks do nothing.
        fillProfileMenu(*controls_.profileMenu(), menu, [this](int id) {
            if (menuCommand_) menuCommand_(id);
        });
        // The profile buttons agree with the menu: both show the keyboard's active profile.
        controls_.markProfileButtons(menu.activeProfile);
        // The caption and tooltip come from the model, so they change together with the menu's
        // check marks.
        CPngButton* button = controls_.button(control::kProfiles);
        button->setText(QString::fromStdString(menu.buttonCaption));
        button->setToolTip(QString::fromStdString(menu.buttonTooltip));
    });
}

int ProfileWindowsAdapter::openCompositeEditors() const {
    int open = 0;
    // Sums the parts' counts; with no parts the result is 0.
    for (const auto& part : parts_) open += part->openCompositeEditors();
    return open;
}

bool ProfileWindowsAdapter::profileDialogOpen() const {
    for (const auto& part : parts_) {
        // True as soon as any part reports an open dialog; false for no parts.
        if (part->profileDialogOpen()) return true;
    }
    return false;
}

bool ProfileWindowsAdapter::profileDialogApplyEnabled() const {
    for (const auto& part : parts_) {
        // Same rule as profileDialogOpen: any part with Apply enabled makes this true.
        if (part->profileDialogApplyEnabled()) return true;
    }
    return false;
}

void ProfileWindowsAdapter::profileDialogShowActive(int profile) {
    for (const auto& part : parts_) part->profileDialogShowActive(profile);
}

}  // namespace tessera
