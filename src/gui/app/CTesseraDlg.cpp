#include "gui/app/CTesseraDlg.h"

#include <unistd.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDBusConnection>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyTables.h"
#include "core/platform/ProcessLookup.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/FirmwareCheck.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileMenu.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/GlobalShortcutPortal.h"
#include "gui/app/InstanceChannel.h"
#include "gui/app/TrayRulesMenu.h"
#include "gui/app/WindowPortBridge.h"
#include "gui/apprules/AppRulesPart.h"
#include "gui/keyeditor/KeyEditorPart.h"
#include "gui/lighting/LightingPanelPart.h"
#include "gui/mainwindow/AccessibleNames.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/ExternalOpener.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/MainWindowKeyboard.h"
#include "gui/mainwindow/MainWindowParts.h"
#include "gui/mainwindow/MainWindowTabOrder.h"
#include "gui/mainwindow/MessageBoxPrompter.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/mainwindow/ProfilePopupMenus.h"
#include "gui/mainwindow/ProfileWindowsAdapter.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/profiles/ProfileDialogPart.h"
#include "gui/widgets/CPngButton.h"
#include "nexlink/common/KeyboardAccess.h"

namespace tessera {
namespace {

const QString kDefaultLink = QStringLiteral("https://www.vantor.example/tz740lux-mk");
// The maker's web site and two social-media pages (control::kWebSite and the two after it).
const QString kWebAddresses[3] = {
    QStringLiteral("https://www.vantor.example/"),
    QStringLiteral("https://social.vantor.example/chat"),
    QStringLiteral("https://social.vantor.example/news"),
};

bool isEnterOrEscape(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isGKeyButton(int controlId) {
    return std::count(GKeyButtonTable.begin(), GKeyButtonTable.end(), controlId) > 0;
}

}  // namespace

CTesseraDlg::CTesseraDlg(AppServices& app)
    : CBaseDialog(nullptr, QString::fromStdString(app.paths.mainIni),
                  QString::fromStdString(app.paths.skinFolder)),
      app_(app),
      colours_(app.paths),
      events_(new MainWindowEvents(this)),
      runner_(new TransactionRunner(this)),
      processEnd_([](int code) { std::_Exit(code); }) {
    setObjectName(QStringLiteral("CTesseraDlg"));
    // The keyboard changed its lighting itself: read it again once no transaction runs.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(0);
    connect(&reloadTimer_, &QTimer::timeout, this, [this] { followKeyboardLighting(); });
}

CTesseraDlg::~CTesseraDlg() {
    qApp->removeEventFilter(this);
    delete about_.data();  // a window of its own, without a parent: it goes with this one
    if (port_) port_->close();
    link_.reset();  // joins the device workers; they no longer wait for this window
    if (server_) server_->close();
}

int CTesseraDlg::languageIndex() const {
    return app_.lang.languageIndex();
}

QString CTesseraDlg::instanceSocket() const {
    return server_ ? server_->path() : QString();
}

CPngButton* CTesseraDlg::button(int controlId) const {
    return controls_ ? controls_->button(controlId) : nullptr;
}

StartResult CTesseraDlg::initDialog() {
    // Skin: background, shape and the shared button images.
    if (SkinLoadResult r = setupScreen(); !r) return {false, r.reason};
    if (SkinLoadResult r = images_.loadMain(skinFolder(), size()); !r) return {false, r.reason};
    const QIcon icon = QIcon(skinPath(QStringLiteral("icon128.png")));
    setWindowIcon(icon);

    // No on-board profile is known and nothing is initialised until the keyboard answers.
    app_.keyboard.activeProfileIndex = -1;
    initDone_ = false;

    // The device library; without it the program cannot do anything.
    const NexlinkBinding& library = app_.deviceLibrary();
    if (!library.ok()) {
        return {false, QString::fromStdString(library.describe(app_.paths.deviceLibrary))};
    }
    link_ = std::make_unique<DeviceLink>(library.api, app_.keyboard);

    // Controls from the skin (before presence can refresh them).
    linkAddress_ = ini().link(kDefaultLink);
    controls_ = new MainWindowControls(*this, images_);
    connect(controls_, &MainWindowControls::command, this, &CTesseraDlg::onCommand);
    connect(controls_, &MainWindowControls::keyClicked, this, &CTesseraDlg::onKeyButton);
    connect(runner_, &TransactionRunner::busyChanged, controls_, &MainWindowControls::showBusy);
    installMainWindowKeyboard(*this, *controls_);

    // The profile logic and the windows that plug into this one.
    prompter_ = std::make_unique<MessageBoxPrompter>(*this, app_.lang);
    windows_ = std::make_unique<ProfileWindowsAdapter>(*this, app_, *controls_, parts_);
    windows_->setMenuCommand([this](int id) { onCommand(id); });
    profileContext_ = std::make_unique<ProfileContext>(
        ProfileContext{*link_, app_.working, app_.paths, app_.lang, *prompter_, *windows_});
    assignments_ = std::make_unique<KeyAssignments>(*profileContext_);
    profiles_ = std::make_unique<ProfileManager>(*profileContext_, *assignments_);
    windows_->attach(*link_, *assignments_);
    context_ = std::make_unique<MainWindowContext>(
        MainWindowContext{app_, *link_, *runner_, *prompter_, *profileContext_, *assignments_,
                          *profiles_, lighting_, colours_, *controls_, images_, *events_, *this});
    createParts();
    applyMainWindowTabOrder(*this, controls_->keys());

    // The consumer-code and configuration requests.
    port_ = std::make_unique<WindowPortBridge>(*this);
    link_->start(port_.get());

    // Presence: the count found now; none means the window never opens by itself.
    const int count = link_->queryDeviceCount();
    if (count == 0) app_.keyboard.startHidden = 1;
    // An empty working profile until the keyboard has been read.
    NewProfileImage(*app_.working.lock());
    windows_->pendingChangesChanged(false);

    // The per-user folder and its lighting-mode files.
    EnsureUserFolder(app_.paths);

    startInstanceServer();

    // Caption and the named events other programs may open.
    setWindowTitle(QString::fromStdString(app_.lang.text("MAIN_CAPTION")));
    events210_.create();
    // The keys start in function mode, not colour selection.
    assignments_->setColourSelectionMode(false);

    qApp->installEventFilter(this);
    link_->startPresence(count);

    // The rest of the start-up runs once the event loop does; the texts follow the language.
    QMetaObject::invokeMethod(
        this, [this] { dispatch(msg::kInit, msg::kInitTag, 0); }, Qt::QueuedConnection);
    dispatch(msg::kLang, msg::kLangTag, static_cast<std::uint32_t>(languageIndex()));
    return {};
}

void CTesseraDlg::createParts() {
    for (auto create : {createKeyboardHistoryPart, createKeyEditorPart, createLightingPanelPart,
                        createProfileDialogPart, createAppRulesPart}) {
        if (std::unique_ptr<MainWindowPart> part = create(*context_)) {
            parts_.push_back(std::move(part));
        }
    }
    // The rules are a page of the profile manager.
    for (const std::unique_ptr<MainWindowPart>& part : parts_) {
        if (auto* manager = qobject_cast<ProfileDialogPart*>(part.get())) {
            if (AppRulesPart* rules = appRules()) rules->addPageTo(manager->dialog());
        }
    }
}

AppRulesPart* CTesseraDlg::appRules() const {
    for (const std::unique_ptr<MainWindowPart>& part : parts_) {
        if (auto* rules = qobject_cast<AppRulesPart*>(part.get())) return rules;
    }
    return nullptr;
}

void CTesseraDlg::startInstanceServer() {
    // From here on a second copy of the program can reach this one.
    server_ = new InstanceServer(
        [this](const InstanceMessage& m) -> std::uint32_t {
            // Opening may wait for the user (a message box, the firmware question): the second
            // copy is answered once the message is accepted and never waits for the user.
            if (m.message == msg::kOpen && m.wParam == msg::kOpenTag) {
                QMetaObject::invokeMethod(
                    this, [this, m] { dispatch(m.message, m.wParam, m.lParam); },
                    Qt::QueuedConnection);
                return 1;
            }
            return dispatch(m.message, m.wParam, m.lParam);
        },
        this);
    // Those of killed programs are left behind: nobody else would ever remove them.
    removeStaleInstanceSockets();
    server_->listen(QString::fromStdString(instanceSocketPath(static_cast<int>(getpid()))));
}

std::uint32_t CTesseraDlg::dispatch(std::uint32_t message, std::uint32_t wParam,
                                    std::uint32_t lParam) {
    if (exited_) return 0;
    // Messages that touch the working profile or the keyboard wait until a running
    // transaction has ended; the sender is released at once.
    auto deferWhileBusy = [this, message, wParam, lParam] {
        return runner_->deferWhileBusy(
            [this, message, wParam, lParam] { dispatch(message, wParam, lParam); });
    };
    switch (message) {
        case msg::kKill:
            if (wParam != msg::kKillTag) return 0;
            if (deferWhileBusy()) return 1;
            exitCommand();
            return 1;
        case msg::kOpen:
            if (wParam != msg::kOpenTag) return 0;
            if (deferWhileBusy()) return 1;
            showMainWindow();
            if (app_.keyboard.lastDeviceCount != 0) firmwareCheck();
            return 1;
        case msg::kInit:
            if (wParam != msg::kInitTag) return 0;
            if (initDone_) return 1;  // the second stage runs once
            onInit();
            return 1;
        case msg::kProfile:
            if (wParam != msg::kProfileTag) return 0;
            if (deferWhileBusy()) return 1;
            handleProfileMessage();
            return 1;
        case msg::kLed:
            if (wParam != msg::kLedTag) return 0;
            if (deferWhileBusy()) return 1;
            handleLed();
            return 1;
        case msg::kLang: {
            if (wParam != msg::kLangTag) return 0;
            applyLanguage(lParam >= 5 ? 0 : static_cast<int>(lParam));
            return 1;
        }
        case msg::kDeviceLost:
            if (wParam != msg::kDeviceLostTag) return 0;
            if (deferWhileBusy()) return 1;
            handleDeviceLost();
            return 1;
        default:
            return 0;
    }
}

void CTesseraDlg::onInit() {
    tray_ = new CTrayIcon(
        skinFolder(),
        [this](const char* key) { return QString::fromStdString(app_.lang.text(key)); }, this);
    connect(tray_, &CTrayIcon::command, this, &CTesseraDlg::onCommand);
    tray_->create(QString::fromStdString(app_.lang.text("KEYBOARD_TRAY_DESC")),
                  kTrayIconNoKeyboard);
    tray_->setSettings(&app_.settings);
    // Pausing the rules and the user lighting modes, above About.
    new TrayRulesMenu(
        *tray_->menu(), tray_->menu()->findChild<QAction*>(QStringLiteral("trayAbout")), *context_,
        appRules(),
        [this](const char* key) { return QString::fromStdString(app_.lang.text(key)); });
    addTraySnapshotItems();
    connect(events_, &MainWindowEvents::profileChanged, tray_,
            [this] { tray_->setActiveProfile(app_.keyboard.activeProfileIndex); });
    connect(events_, &MainWindowEvents::deviceLost, tray_, [this] { tray_->setActiveProfile(-1); });
    // In the background without a tray, the user is told once how to open the window.
    connect(events_, &MainWindowEvents::keyboardArrived, tray_, [this] {
        if (app_.keyboard.startHidden) tray_->noticeIfNoTray();
    });
    if (app_.keyboard.startHidden) tray_->noticeIfNoTray();
    // A "next profile" shortcut, where the desktop's portal offers global shortcuts.
    auto* shortcut =
        new GlobalShortcutPortal(QDBusConnection::sessionBus(),
                                 QString::fromStdString(app_.lang.text("MENU_NEXT_PROFILE")), this);
    connect(shortcut, &GlobalShortcutPortal::nextProfileRequested, this, [this] {
        const int active = app_.keyboard.activeProfileIndex.load();
        if (active >= 0) onCommand(kProfileMenuFirstCommand + (active + 1) % kOnboardProfiles);
    });
    shortcut->start();
    profiles_->RebuildProfileMenu();
    initDone_ = true;
    link_->markInitDone();
    hide();
}

void CTesseraDlg::addTraySnapshotItems() {
    QMenu& menu = *tray_->menu();
    QAction* about = menu.findChild<QAction*>(QStringLiteral("trayAbout"));
    auto* save = new QAction(&menu);
    save->setObjectName(QStringLiteral("traySaveSnapshot"));
    auto* load = new QAction(&menu);
    load->setObjectName(QStringLiteral("trayLoadSnapshot"));
    menu.insertAction(about, save);
    menu.insertAction(about, load);
    QAction* separator = menu.insertSeparator(about);
    connect(save, &QAction::triggered, this, &CTesseraDlg::saveSnapshotRequested);
    connect(load, &QAction::triggered, this, &CTesseraDlg::loadSnapshotRequested);
    // The work is the history page's, connected from above this layer.
    const auto relabel = [this, save, load, separator] {
        const bool offered =
            isSignalConnected(QMetaMethod::fromSignal(&CTesseraDlg::saveSnapshotRequested));
        save->setText(QString::fromStdString(app_.lang.text("HISTORY_SAVE")));
        load->setText(QString::fromStdString(app_.lang.text("HISTORY_LOAD")));
        save->setVisible(offered);
        load->setVisible(offered);
        separator->setVisible(offered);
    };
    connect(&menu, &QMenu::aboutToShow, this, relabel);
    relabel();
}

void CTesseraDlg::applyLanguage(int index) {
    if (about_) about_->applyLanguage(index);
    controls_->applyLanguage(app_.lang, index, assignments_->colourSelectionMode());
    emit events_->languageChanged(index);
    applyAccessibleNames(*this, app_.lang, index);
}

void CTesseraDlg::showMainWindow() {
    if (app_.keyboard.lastDeviceCount != 0) {
        // A minimised window comes back at its normal size.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
        return;
    }
    // A keyboard this user may not open is not counted; say so rather than "no keyboard".
    const auto blocked = keyboardNodesWithoutAccess(usbIdsFromEnvironment());
    const std::string text =
        blocked.empty() ? app_.lang.text("MAIN_NO_DEVICE_PROMPT") : keyboardAccessAdvice(blocked);
    MessageBoxes::inform(nullptr, QString::fromStdString(text), QString());
}

void CTesseraDlg::firmwareCheck() {
    bool tooOld = false;
    runner_->run([this, &tooOld] { tooOld = keyboardNeedsFirmwareUpgrade(*link_); });
    if (!tooOld) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ok = MessageBoxes::askOkCancel(
        QString::fromUtf8(kFirmwareTooOldCaption.data(), kFirmwareTooOldCaption.size()),
        QString::fromUtf8(kFirmwareTooOldText.data(), kFirmwareTooOldText.size()));
    if (!ok) {
        // Ends at once; only the files other programs could trip over are removed.
        if (server_) server_->close();
        events210_.close();
        processEnd_(0);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const UpgradeLaunch launch = upgradeLaunch(app_.paths);
    QProcess::startDetached(QString::fromStdString(launch.program),
                            {QString::fromStdString(launch.parameter)},
                            QString::fromStdString(launch.workingFolder));
}

void CTesseraDlg::exitCommand() {
    if (exited_) return;
    if (runner_->deferWhileBusy([this] { exitCommand(); })) return;
    exited_ = true;
    hide();
    if (about_) about_->close();
    emit events_->exiting();
    if (server_) server_->close();
    app_.instanceLock.release();
    events210_.close();
    if (tray_) tray_->remove();
    if (controls_) controls_->setApplyEnabled(false);
    if (port_) port_->close();
    app_.working.lock()->clear();
    releaseImages();
    emit exitRequested();
}

void CTesseraDlg::onCommand(int commandId) {
    if (exited_) return;
    if (runner_->busy() && commandId != msg::kCmdExit && commandId != control::kClose &&
        commandId != control::kMinimize) {
        return;  // one transaction at a time; the click is dropped
    }
    if (isProfileMenuCommand(commandId)) {
        selectProfileFromMenu(profileOfMenuCommand(commandId));
        return;
    }
    switch (commandId) {
        case control::kOk:
            accept();
            break;
        case control::kCancel:
            hide();
            break;
        case control::kApply:
            runner_->runChange("Apply", [this] { assignments_->applyToKeyboard(); });
            break;
        case control::kDefault:
            runner_->runChange("keys to default",
                               [this] { assignments_->resetKeysToDefault(link_->gKeyBankB()); });
            break;
        case control::kProfile1:
        case control::kProfile1 + 1:
        case control::kProfile1 + 2:
            onProfileButton(commandId - control::kProfile1);
            break;
        case control::kProfiles:
            emit events_->profileManagerRequested();
            break;
        case control::kMacro:
            emit events_->keyEditRequested(control::kMacro);
            break;
        case control::kMenu:
            showButtonMenu();
            break;
        case control::kSwitch: {
            const std::string_view caption = assignments_->switchColourSelectionMode();
            button(control::kSwitch)->setText(QString::fromStdString(app_.lang.text(caption)));
            windows_->refreshKeyButtons();
            break;
        }
        case control::kLink:
            ExternalOpener::openWebAddress(this, linkAddress_, app_.lang);
            break;
        case control::kWebSite:
        case control::kWebSite + 1:
        case control::kWebSite + 2:
            ExternalOpener::openWebAddress(this, kWebAddresses[commandId - control::kWebSite],
                                           app_.lang);
            break;
        case control::kHelp:
            openHelp();
            break;
        case control::kMinimize:
            showMinimized();
            break;
        case control::kClose:
        case msg::kCmdExit:
            exitCommand();
            break;
        case msg::kCmdOpen:
            showMainWindow();
            break;
        case msg::kCmdAbout:
            openAbout();
            break;
        case msg::kCmdBackup:
            backup();
            break;
        case msg::kCmdRestore:
            restore();
            break;
        default:
            break;
    }
}

void CTesseraDlg::accept() {
    onCommand(control::kApply);
    hide();
}

void CTesseraDlg::reject() {
    hide();
}

void CTesseraDlg::closeEvent(QCloseEvent* event) {
    // Alt+F4 and the window manager's close only hide the window.
    event->ignore();
    hide();
}

bool CTesseraDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (isEnterOrEscape(key)) return !pressesFocusedButton(widget, key);
    if (isArrow(key)) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus && focus->objectName() == QStringLiteral("control%1").arg(control::kEffectList)) {
            return true;
        }
    }
    if (key == Qt::Key_F1 && event->type() == QEvent::KeyPress) {
        openHelp();
        return true;
    }
    return false;
}

void CTesseraDlg::handleProfileMessage() {
    runner_->run(
        [this] {
            // A keyboard came, or another program (tessera-cli) changed it: its active profile
            // is read afresh.
            profiles_->followKeyboard();
            const int active = app_.keyboard.activeProfileIndex;
            if (active >= 0) app_.keyboard.selectedProfile = active;
        },
        [this] {
            // Before the calls that waited for the reading: they find the keyboard back.
            emit events_->profileChanged();
            // The lighting panel reads the keyboard's lighting itself, off the window's thread.
            emit events_->keyboardArrived();
        });
}

void CTesseraDlg::showProfileSwitchedHere() {
    const int active = app_.keyboard.activeProfileIndex;
    if (active < 0) return;
    app_.keyboard.selectedProfile = active;
    profiles_->RebuildProfileMenu();
    windows_->refreshKeyButtons();
    emit events_->profileChanged();
    emit events_->profileButtonSwitched(active);
}

void CTesseraDlg::showLightingChangedHere(bool userModes) {
    if (userModes) {
        emit events_->userModesChanged();
    } else {
        emit events_->lightingChangedOnKeyboard();
    }
}

void CTesseraDlg::followKeyboardLighting() {
    if (exited_) return;
    // The timer also fires inside a running transaction's event loop: the report is followed
    // once that has ended, never dropped.
    if (runner_->deferWhileBusy([this] { followKeyboardLighting(); })) return;
    bool switched = false;
    runner_->run(
        [&] {
            // The keyboard's own profile keys report themselves as a lighting change.
            switched = profiles_->followKeyboardSwitch();
            if (switched) {
                app_.keyboard.selectedProfile =
                    std::max(0, app_.keyboard.activeProfileIndex.load());
            }
        },
        [&] {
            if (switched) {
                emit events_->profileChanged();
                if (tray_) tray_->keyboardSwitchedProfile(app_.keyboard.activeProfileIndex);
            }
            emit events_->lightingChangedOnKeyboard();
        });
}

void CTesseraDlg::handleDeviceLost() {
    if (about_) about_->close();
    profiles_->RebuildProfileMenu();  // no active profile known any more
    emit events_->deviceLost();
    if (QWidget* effects =
            findChild<QWidget*>(QStringLiteral("control%1").arg(control::kEffectList))) {
        effects->setFocus();
    }
    button(control::kProfile1)->setFocus();
}

void CTesseraDlg::handleLed() {
    const auto working = app_.working.lock();
    controls_->keys().refreshGKeys(*working, app_.lang, app_.keyboard.activeProfileIndex,
                                   link_->gKeyBankB(), assignments_->colourSelectionMode());
}

void CTesseraDlg::onKeyButton(int controlId) {
    if (runner_->busy()) return;
    emit events_->keyButtonClicked(controlId);
    // While the lighting panel is open, clicks paint keys; only the G keys go on.
    if (lighting_.state().panelOpen && !isGKeyButton(controlId)) return;
    if (controlId == kFnControlId) return;
    if (assignments_->colourSelectionMode()) {
        if (const auto selected = assignments_->flipMark(controlId, link_->gKeyBankB())) {
            if (CPngButton* b = button(controlId)) b->setSelected(*selected);
        }
        return;
    }
    // The editor draws the button pressed for as long as it is open.
    emit events_->keyEditRequested(controlId);
}

void CTesseraDlg::onProfileButton(int profile) {
    // The lighting panel turns to page `profile` first; the key switch may be refused.
    bool switched = false;
    runner_->run([this, profile, &switched] { switched = profiles_->onProfileButton(profile); });
    if (switched) emit events_->profileButtonSwitched(profile);
    showProfileSwitchResult(switched);
}

void CTesseraDlg::selectProfileFromMenu(int profile) {
    bool switched = false;
    runner_->run(
        [this, profile, &switched] { switched = profiles_->SelectOnboardProfile(profile); });
    showProfileSwitchResult(switched);
}

void CTesseraDlg::showProfileSwitchResult(bool switched) {
    // The buttons already follow the profile menu, which every switch rebuilds.
    if (switched) emit events_->profileChanged();
}

void CTesseraDlg::showButtonMenu() {
    fillButtonMenu(*controls_->buttonMenu(), app_.lang, [this](int id) { onCommand(id); });
    controls_->buttonMenu()->popup(QCursor::pos());
}

void CTesseraDlg::backup() {
    const QString path = FileDialogs::saveProfile(QString::fromStdString(app_.paths.userFolder));
    if (path.isEmpty()) return;
    backupWorkingProfile(*profileContext_, path.toStdString());
}

void CTesseraDlg::restore() {
    const QString path = FileDialogs::openProfile(QString::fromStdString(app_.paths.userFolder));
    if (path.isEmpty()) return;
    const std::string file = path.toStdString();
    bool restored = false;
    runner_->runChange("restore " + file, [this, &file, &restored] {
        restored = restoreProfileFile(*profileContext_, *assignments_, file);
    });
    if (restored) emit events_->profileChanged();
}

CAboutDlg* CTesseraDlg::aboutDialog() const {
    return about_.data();
}

void CTesseraDlg::openAbout() {
    if (about_) return;  // one at a time
    about_ = new CAboutDlg(
        app_.lang, linkAddress_, [this] { openHelp(); }, windowIcon());
    // Closed is gone, even before the deletion has run: the next open makes a new one.
    connect(about_, &QDialog::finished, this, [this] { about_.clear(); });
    about_->show();
    about_->applyLanguage(languageIndex());
}

void CTesseraDlg::openHelp() {
    ExternalOpener::openHelp(this, app_.paths.helpFolder, app_.lang);
}

void CTesseraDlg::setTrayIcon(int iconId) {
    if (tray_) tray_->setIcon(iconId);
}

void CTesseraDlg::armReloadTimer() {
    reloadTimer_.start();
}

void CTesseraDlg::showBank(bool bankB) {
    controls_->showBank(bankB);
}

void CTesseraDlg::showLanguageMessage(const std::string& textKey) {
    MessageBoxes::inform(this, QString::fromStdString(app_.lang.text(textKey)));
}

}  // namespace tessera
