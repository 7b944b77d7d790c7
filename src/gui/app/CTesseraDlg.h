#pragma once
// The main window: its start-up (skin, device library, presence, tag), the private messages
// (from its own workers and from a second copy of the program) through dispatch(), and what
// its commands do. It lives hidden with a tray icon; closing only hides it, and the exit
// command (Close, tray Exit, MSG_KILL) ends the program by emitting exitRequested() after
// the shutdown sequence.
//
// Its jobs are shared out: MainWindowControls draws the controls, TransactionRunner runs the
// device transactions off this thread, ProfileWindowsAdapter answers the profile logic, and
// the windows it opens plug in through MainWindowContext and MainWindowParts.h.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "gui/app/NamedEvents.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinStateImages.h"

namespace tessera {

struct AppServices;
class AppRulesPart;
class CAboutDlg;
class CPngButton;
class CTrayIcon;
class DeviceLink;
class InstanceServer;
class KeyAssignments;
class MainWindowControls;
class MainWindowEvents;
class MainWindowPart;
class MessageBoxPrompter;
class ProfileManager;
class ProfileWindowsAdapter;
class TransactionRunner;
class WindowPortBridge;
struct MainWindowContext;
struct ProfileContext;

struct StartResult {
    bool ok = true;
    QString reason;  // why the program has to end (one line for stderr)
};

class CTesseraDlg : public CBaseDialog {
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
    // Shown normally (also from minimised) and raised; without a keyboard a message instead.
    void showMainWindow();
    void exitCommand();

    // A command of this program (the session bus's) changed the keyboard: the window shows
    // it without reading again what it already holds. After a profile switch the key
    // buttons, the menus and the lighting panel turn to the active profile (as its button
    // does); after a lighting change the panel reads the lighting again, with the user modes
    // when the change loaded one or painted a key (`userModes`).
    void showProfileSwitchedHere();
    void showLightingChangedHere(bool userModes);

    // Calls from the device side (through WindowPortBridge), on the window's thread.
    void setTrayIcon(int iconId);
    void armReloadTimer();
    void showBank(bool bankB);
    void showLanguageMessage(const std::string& textKey);

    // What the windows opened from this one work with; exists once initDialog() succeeded.
    MainWindowContext& context() const { return *context_; }
    MainWindowEvents& events() const { return *events_; }
    TransactionRunner& runner() const { return *runner_; }
    MainWindowControls& controls() const { return *controls_; }
    // The part that switches profiles by the application in front; null before initDialog().
    AppRulesPart* appRules() const;
    // A button of the window or of its keyboard picture.
    CPngButton* button(int controlId) const;
    bool initDone() const { return initDone_.load(); }
    CTrayIcon* trayIcon() const { return tray_; }
    CAboutDlg* aboutDialog() const;
    const NamedEvents& namedEvents() const { return events210_; }
    QString instanceSocket() const;
    // The process end of the firmware question's Cancel (tests replace it).
    void setProcessEnd(std::function<void(int)> end) { processEnd_ = std::move(end); }

    void openAbout();
    void openHelp();

  signals:
    void exitRequested();
    // The tray's "Save snapshot…" and "Load snapshot…"; the items show while one is connected.
    void saveSnapshotRequested();
    void loadSnapshotRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;

  private:
    void startInstanceServer();
    void createParts();
    void applyLanguage(int index);
    void handleProfileMessage();
    // The keyboard reported a lighting change (code 0x0401), which its own profile keys also
    // send: follow a profile switch made there, then let the lighting panel read again.
    void followKeyboardLighting();
    void handleDeviceLost();
    void handleLed();
    void onInit();
    // "Save snapshot…" and "Load snapshot…" in the tray menu, above About.
    void addTraySnapshotItems();
    void firmwareCheck();
    void onKeyButton(int controlId);
    void onProfileButton(int profile);
    void selectProfileFromMenu(int profile);
    void showProfileSwitchResult(bool switched);
    void showButtonMenu();
    void backup();
    void restore();
    int languageIndex() const;

    AppServices& app_;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<MessageBoxPrompter> prompter_;
    std::unique_ptr<ProfileWindowsAdapter> windows_;
    std::unique_ptr<ProfileContext> profileContext_;
    std::unique_ptr<KeyAssignments> assignments_;
    std::unique_ptr<ProfileManager> profiles_;
    std::unique_ptr<WindowPortBridge> port_;
    std::unique_ptr<MainWindowContext> context_;
    std::vector<std::unique_ptr<MainWindowPart>> parts_;
    LightingBlock lighting_;
    KeyColourModel colours_;

    SkinStateImages images_;
    MainWindowControls* controls_ = nullptr;
    MainWindowEvents* events_ = nullptr;
    TransactionRunner* runner_ = nullptr;
    CTrayIcon* tray_ = nullptr;
    QPointer<CAboutDlg> about_;
    InstanceServer* server_ = nullptr;
    NamedEvents events210_;
    QString linkAddress_;

    QTimer reloadTimer_;

    std::atomic<bool> initDone_{false};
    bool exited_ = false;
    std::function<void(int)> processEnd_;
};

}  // namespace tessera
