#pragma once
// The main window: binds the device library and starts the presence handling, lives hidden
// with a tray icon, takes the private messages (from its own workers and from a second copy
// of the program) through dispatch(), and carries the keyboard picture, the profile buttons
// and Apply. Closing only hides it; the exit command (Close, tray Exit, MSG_KILL) ends the
// program by emitting exitRequested() after the shutdown sequence.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/device/NexlinkApi.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/profiles/ProfileMenu.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/WorkingProfile.h"
#include "gui/app/NamedEvents.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinStateImages.h"

class QLabel;
class QMenu;

namespace tessera {

struct AppServices;
class CAboutDlg;
class CPngButton;
class CTrayIcon;
class CompositeEditorLauncher;
class DeviceLink;
class InstanceServer;
class KeyAssignments;
class KeyButtonPanel;
class MessageBoxPrompter;
class ProfileManager;
class WindowPortBridge;
struct ProfileContext;

// Control ids of the main window's own buttons.
namespace ctl {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kProfiles = 1005;
inline constexpr int kApply = 1006;
inline constexpr int kMacro = 1007;
inline constexpr int kLink = 1121;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimize = 1123;
inline constexpr int kClose = 1124;
inline constexpr int kLockCaps = 1125;
inline constexpr int kLockNum = 1126;
inline constexpr int kLockScroll = 1127;
inline constexpr int kBankIndicator = 1128;
inline constexpr int kProfile1 = 1135;
inline constexpr int kDefault = 1138;
inline constexpr int kMenu = 1139;
inline constexpr int kSwitch = 1144;
inline constexpr int kEffectList = 1146;
inline constexpr int kProgress = 1177;
inline constexpr int kWebSite = 1219;
}  // namespace ctl

struct StartResult {
    bool ok = true;
    QString reason;  // why the program has to end (one line for stderr)
};

class CTesseraDlg : public CBaseDialog, public ProfileWindows {
    Q_OBJECT
  public:
    explicit CTesseraDlg(AppServices& app);
    ~CTesseraDlg() override;

    // The window's start-up (skin, device library, presence, timers, tag). A failure means
    // the program must end with exit code 0; the window is then unusable.
    StartResult initDialog();

    // The one entry of every private message; 0 for a message or tag it does not take.
    std::uint32_t dispatch(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // A button, menu or tray command.
    void onCommand(int commandId);
    void showMainWindow();
    void exitCommand();

    // Calls from the device side (through WindowPortBridge), on the window's thread.
    void setTrayIcon(int iconId);
    void armReloadTimer();
    void showBank(bool bankB);
    void showLanguageMessage(const std::string& textKey);

    // While the lighting panel is open the effect preview runs every 50 ms; while it is
    // closed no timer runs at all.
    void setLightingPanelOpen(bool open);
    bool previewRunning() const { return previewTimer_.isActive(); }

    // For tests and the skin's other panels.
    bool initDone() const { return initDone_.load(); }
    bool busy() const { return busy_; }
    CPngButton* button(int controlId) const;
    KeyButtonPanel* keyPanel() const { return keys_; }
    CompositeEditorLauncher* keyEditor() const { return editor_; }
    CTrayIcon* trayIcon() const { return tray_; }
    CAboutDlg* aboutDialog() const;
    QMenu* profileMenu() const { return profileMenu_; }
    QMenu* buttonMenu() const { return buttonMenu_; }
    QLabel* progressPicture() const { return progress_; }
    DeviceLink* link() const { return link_.get(); }
    const NexlinkApi& nexlinkApi() const { return binding_.api; }
    KeyAssignments* assignments() const { return assignments_.get(); }
    LightingBlock& lighting() { return lighting_; }
    // The working profile; hold AppState::workingProfileLock while touching it.
    WorkingProfile& workingProfile() { return working_; }
    // A copy of the working profile, taken under its lock.
    WorkingProfile workingProfileCopy() const;
    const NamedEvents& namedEvents() const { return events_; }
    QString instanceSocket() const;
    // The process end of the firmware question's Cancel (tests replace it).
    void setProcessEnd(std::function<void(int)> end) { processEnd_ = std::move(end); }

    void openAbout();
    void openHelp();

    // ProfileWindows: called from the thread running a transaction as well.
    void refreshKeyButtons() override;
    void pendingChangesChanged(bool pending) override;
    void keysReset() override;
    void profileMenuChanged(const ProfileMenuModel& menu) override;
    int openCompositeEditors() const override;
    bool profileDialogOpen() const override { return false; }
    bool profileDialogApplyEnabled() const override { return false; }
    void profileDialogShowActive(int) override {}

  signals:
    void exitRequested();
    // A key button was clicked outside colour-selection mode: the key editor opens for it.
    void keyEditRequested(int controlId);
    // The lighting state was read again (arrival, reload timer).
    void lightingReread();
    // One tick of the effect preview (only while the lighting panel is open).
    void previewTick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;

  private:
    CPngButton* addButton(int controlId, const QString& skinKey);
    void placeControls();
    void applyLanguage(int index);
    // Runs `work` on a worker thread while the window keeps painting and the progress
    // picture turns; false (nothing run) while another transaction is under way.
    bool runTransaction(const std::function<void()>& work);
    void handleProfileMessage();
    void handleDeviceLost();
    void handleLed();
    void onInit();
    void firmwareCheck();
    void onKeyButton(int controlId);
    void onProfileButton(int profile);
    void markProfileButtons(int active);
    void showProfileMenu();
    void showButtonMenu();
    void backup();
    void restore();
    void displayKeys(const WorkingProfile& working);
    void runDeferred();
    int languageIndex() const;

    AppServices& app_;
    NexlinkBinding binding_;
    std::unique_ptr<DeviceLink> link_;
    WorkingProfile working_;
    std::unique_ptr<MessageBoxPrompter> prompter_;
    std::unique_ptr<ProfileContext> context_;
    std::unique_ptr<KeyAssignments> assignments_;
    std::unique_ptr<ProfileManager> profiles_;
    std::unique_ptr<WindowPortBridge> port_;
    LightingBlock lighting_;
    KeyColourModel colours_;

    SkinStateImages images_;
    std::map<int, CPngButton*> buttons_;
    KeyButtonPanel* keys_ = nullptr;
    CompositeEditorLauncher* editor_ = nullptr;
    QLabel* progress_ = nullptr;
    std::vector<QPixmap> progressFrames_;
    int progressFrame_ = 0;
    CTrayIcon* tray_ = nullptr;
    QPointer<CAboutDlg> about_;
    QMenu* profileMenu_ = nullptr;
    QMenu* buttonMenu_ = nullptr;
    InstanceServer* server_ = nullptr;
    NamedEvents events_;
    QString linkAddress_;

    QTimer progressTimer_;
    QTimer reloadTimer_;
    QTimer previewTimer_;

    std::atomic<bool> initDone_{false};
    bool busy_ = false;
    bool exited_ = false;
    std::deque<std::function<void()>> deferred_;
    std::function<void(int)> processEnd_;
};

}  // namespace tessera
