#include "gui/app/CTesseraDlg.h"

#include <unistd.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/device/DeviceLink.h"
#include "core/lighting/LightingArrival.h"
#include "core/platform/ProcessLookup.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/FirmwareCheck.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileManager.h"
#include "gui/app/AppServices.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/CTrayIcon.h"
#include "gui/app/InstanceChannel.h"
#include "gui/app/MessageBoxPrompter.h"
#include "gui/app/MessageBoxes.h"
#include "gui/app/PrivateMessages.h"
#include "gui/app/UiThread.h"
#include "gui/app/WindowPortBridge.h"
#include "gui/keys/CompositeEditorLauncher.h"
#include "gui/keys/KeyButtonPanel.h"
#include "gui/profiles/ProfilePopupMenus.h"
#include "gui/skin/SkinPlacement.h"
#include "gui/widgets/CPngButton.h"

namespace tessera {
namespace {

constexpr int kProgressPeriodMs = 50;
constexpr int kPreviewFirstMs = 100;
constexpr int kPreviewPeriodMs = 50;
constexpr int kProgressFrames = 10;
const QString kDefaultLink = QStringLiteral("https://www.vantor.example/tz740lux-mk");
// The maker's web site and two social-media pages (buttons 1219..1221).
const QString kWebAddresses[3] = {
    QStringLiteral("https://www.vantor.example/"),
    QStringLiteral("https://social.vantor.example/chat"),
    QStringLiteral("https://social.vantor.example/news"),
};

struct ButtonSpec {
    int id;
    const char* skinKey;
};

// The window's own image buttons; the keyboard picture places its keys itself.
constexpr ButtonSpec kButtons[] = {
    {ctl::kOk, "CONTROL_OK"},
    {ctl::kCancel, "CONTROL_CANCEL"},
    {ctl::kApply, "CONTROL2_APPLY"},
    {ctl::kDefault, "FUNC_DEFAULT"},
    {ctl::kLink, "LUMERA_LINK"},
    {0, "LUMERA_VER"},
    {ctl::kHelp, "CONTROL_HELP"},
    {ctl::kMinimize, "CONTROL_MINIMIZE"},
    {ctl::kClose, "CONTROL_CLOSE"},
    {ctl::kMenu, "CONTROL_MENU"},
    {ctl::kProfiles, "FUNC_PROFILES"},
    {ctl::kMacro, "FUNC_MACRO"},
    {ctl::kProfile1, "FUNC_PROFILE1"},
    {ctl::kProfile1 + 1, "FUNC_PROFILE2"},
    {ctl::kProfile1 + 2, "FUNC_PROFILE3"},
    {ctl::kSwitch, "FUNC_SWITCH"},
    {ctl::kLockCaps, "LOCK_CAPS"},
    {ctl::kLockNum, "LOCK_NUM"},
    {ctl::kLockScroll, "LOCK_SCROLL"},
    {ctl::kBankIndicator, "LOCK_AB"},
    {ctl::kWebSite, "CONTROL_Network"},
    {ctl::kWebSite + 1, "CONTROL_Facebook"},
    {ctl::kWebSite + 2, "CONTROL_twitter"},
};

bool isEnterOrEscape(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

CTesseraDlg::CTesseraDlg(AppServices& app)
    : CBaseDialog(nullptr, QString::fromStdString(app.paths.mainIni),
                  QString::fromStdString(app.paths.skinFolder)),
      app_(app),
      colours_(app.paths),
      processEnd_([](int code) { std::_Exit(code); }) {
    setObjectName(QStringLiteral("CTesseraDlg"));
    progressTimer_.setInterval(kProgressPeriodMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        if (progressFrames_.empty() || !progress_) return;
        progressFrame_ = (progressFrame_ + 1) % static_cast<int>(progressFrames_.size());
        progress_->setPixmap(progressFrames_[static_cast<std::size_t>(progressFrame_)]);
    });
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(0);
    connect(&reloadTimer_, &QTimer::timeout, this, [this] {
        if (busy_) {
            deferred_.push_back([this] { armReloadTimer(); });
            return;
        }
        if (!link_) return;
        rereadLighting(*link_, lighting_, app_.paths.userIni);
        emit lightingReread();
    });
    previewTimer_.setSingleShot(true);
    connect(&previewTimer_, &QTimer::timeout, this, [this] {
        if (!lighting_.state().panelOpen) return;  // closed meanwhile: stay asleep
        emit previewTick();
        previewTimer_.start(kPreviewPeriodMs);
    });
}

CTesseraDlg::~CTesseraDlg() {
    qApp->removeEventFilter(this);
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
    const auto found = buttons_.find(controlId);
    if (found != buttons_.end()) return found->second;
    return keys_ ? keys_->button(controlId) : nullptr;
}

CPngButton* CTesseraDlg::addButton(int controlId, const QString& skinKey) {
    auto* b = new CPngButton(this);
    b->setObjectName(controlId ? QStringLiteral("control%1").arg(controlId) : skinKey);
    b->setProperty("controlId", controlId);
    placeImageButton(*b, ini(), skinKey, images_);
    if (controlId) {
        buttons_[controlId] = b;
        connect(b, &CPngButton::clicked, this, [this, controlId] { onCommand(controlId); });
    }
    return b;
}

void CTesseraDlg::placeControls() {
    for (const ButtonSpec& button : kButtons)
        addButton(button.id, QString::fromLatin1(button.skinKey));
    for (const int id : {ctl::kOk, ctl::kCancel, ctl::kDefault, ctl::kProfile1, ctl::kProfile1 + 1,
                         ctl::kProfile1 + 2, ctl::kProfiles}) {
        buttons_[id]->setCaptionFont(CPngButton::defaultCaptionFamily(), 9, true);
    }
    for (const int id : {ctl::kMacro, ctl::kApply}) {
        buttons_[id]->setCaptionFont(QStringLiteral("Arial Unicode MS"), 10, true);
    }
    buttons_[ctl::kSwitch]->hide();  // hidden in the window's layout
    for (const int id : {ctl::kLockCaps, ctl::kLockNum, ctl::kLockScroll}) {
        buttons_[id]->setEnabled(false);  // the PC's lock state is not followed
    }
    CPngButton* bank = buttons_[ctl::kBankIndicator];
    bank->setTwoState(true);
    bank->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttons_[ctl::kApply]->setEnabled(false);

    keys_ = new KeyButtonPanel(*this, ini(), images_);
    connect(keys_, &KeyButtonPanel::keyClicked, this, &CTesseraDlg::onKeyButton);
    editor_ = new CompositeEditorLauncher(
        *this, app_, working_,
        {[this](int id) { return button(id); }, [this] { return link_ && link_->gKeyBankB(); },
         [this] {
             assignments_->setPendingChanges(true);
             refreshKeyButtons();
         },
         [this](const QString& reason) {
             std::fprintf(stderr, "tessera: %s\n", qPrintable(reason));
             processEnd_(0);
         }});
    connect(this, &CTesseraDlg::keyEditRequested, editor_, &CompositeEditorLauncher::openForButton);

    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("control%1").arg(ctl::kProgress));
    placeControl(*progress_, ini(), QStringLiteral("CONTROL_JDTStatic"));
    progress_->setScaledContents(true);
    for (int i = 1; i <= kProgressFrames; ++i) {
        QPixmap frame(skinPath(QStringLiteral("jdt%1.bmp").arg(i)));
        if (!frame.isNull()) progressFrames_.push_back(frame);
    }
    if (!progressFrames_.empty()) progress_->setPixmap(progressFrames_.front());
    progress_->hide();

    profileMenu_ = new QMenu(this);
    buttonMenu_ = new QMenu(this);
}

StartResult CTesseraDlg::initDialog() {
    // Skin: background, shape and the shared button images.
    if (SkinLoadResult r = setupScreen(); !r) return {false, r.reason};
    if (SkinLoadResult r = images_.loadMain(skinFolder(), size()); !r) return {false, r.reason};
    const QIcon icon = QIcon(skinPath(QStringLiteral("icon128.png")));
    setWindowIcon(icon);

    // No on-board profile is known and nothing is initialised until the keyboard answers.
    app_.state.activeProfileIndex = -1;
    initDone_ = false;

    // The device library; without it the program cannot do anything.
    binding_ = bindNexlink(app_.paths.deviceLibrary);
    if (!binding_.ok()) {
        return {false, QString::fromStdString(binding_.describe(app_.paths.deviceLibrary))};
    }
    link_ = std::make_unique<DeviceLink>(binding_.api, app_.state);
    prompter_ = std::make_unique<MessageBoxPrompter>(*this, app_.lang);
    context_ = std::make_unique<ProfileContext>(
        ProfileContext{*link_, working_, app_.paths, app_.lang, *prompter_, *this});
    assignments_ = std::make_unique<KeyAssignments>(*context_);
    profiles_ = std::make_unique<ProfileManager>(*context_, *assignments_);
    port_ = std::make_unique<WindowPortBridge>(*this);

    // The consumer-code and configuration requests.
    link_->start(port_.get());

    // Controls from the skin (before presence can refresh them).
    linkAddress_ = ini().link(kDefaultLink);
    placeControls();

    // Presence: the count found now; none means the window never opens by itself.
    const int count = link_->queryDeviceCount();
    if (count == 0) app_.state.startHidden = 1;
    // An empty working profile until the keyboard has been read.
    {
        std::lock_guard lock(app_.state.workingProfileLock);
        NewProfileImage(working_);
    }
    pendingChangesChanged(false);

    // The per-user folder and its lighting-mode files.
    EnsureUserFolder(app_.paths);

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
    server_->listen(QString::fromStdString(instanceSocketPath(static_cast<int>(getpid()))));

    // Caption and the named events other programs may open.
    setWindowTitle(QString::fromStdString(app_.lang.text("MAIN_CAPTION")));
    events_.create();
    // The keys start in function mode, not colour selection.
    app_.state.colourSelectionMode = 0;

    qApp->installEventFilter(this);
    link_->startPresence(count);

    // The rest of the start-up runs once the event loop does; the texts follow the language.
    QMetaObject::invokeMethod(
        this, [this] { dispatch(msg::kInit, msg::kInitTag, 0); }, Qt::QueuedConnection);
    dispatch(msg::kLang, msg::kLangTag, static_cast<std::uint32_t>(languageIndex()));
    setLightingPanelOpen(lighting_.state().panelOpen);
    return {};
}

std::uint32_t CTesseraDlg::dispatch(std::uint32_t message, std::uint32_t wParam,
                                    std::uint32_t lParam) {
    if (exited_) return 0;
    // Messages that touch the working profile wait until a running transaction has ended;
    // the sender is released at once.
    auto deferWhileBusy = [this, message, wParam, lParam] {
        if (!busy_) return false;
        deferred_.push_back([this, message, wParam, lParam] { dispatch(message, wParam, lParam); });
        return true;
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
            if (app_.state.lastDeviceCount != 0) firmwareCheck();
            return 1;
        case msg::kInit:
            if (wParam != msg::kInitTag) return 0;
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
            const int index = lParam >= 5 ? 0 : static_cast<int>(lParam);
            if (about_) about_->applyLanguage(index);
            if (editor_) editor_->applyLanguage(index);
            applyLanguage(index);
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
    profiles_->RebuildProfileMenu();
    initDone_ = true;
    link_->markInitDone();
    hide();
}

void CTesseraDlg::applyLanguage(int index) {
    auto text = [&](const char* key) { return QString::fromStdString(app_.lang.text(key, index)); };
    buttons_[ctl::kHelp]->setToolTip(text("MAIN_HELP_PROMPT"));
    buttons_[ctl::kMinimize]->setToolTip(text("MAIN_MINIMIZE_PROMPT"));
    buttons_[ctl::kMenu]->setToolTip(text("MAIN_MENU_PROMPT"));
    buttons_[ctl::kClose]->setToolTip(text("MAIN_CLOSE_PROMPT"));
    const std::pair<int, const char*> captions[] = {
        {ctl::kProfile1, "PROFILE_1"},      {ctl::kProfile1 + 1, "PROFILE_2"},
        {ctl::kProfile1 + 2, "PROFILE_3"},  {ctl::kMacro, "PROFILE_MACRO"},
        {ctl::kDefault, "PROFILE_DEFAULT"}, {ctl::kOk, "PROFILE_OK"},
        {ctl::kCancel, "PROFILE_CANCLE"},   {ctl::kApply, "PROFILE_APPLY"},
    };
    for (const auto& [id, key] : captions) buttons_[id]->setText(text(key));
    buttons_[ctl::kSwitch]->setText(text(
        app_.state.colourSelectionMode ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT"));
}

void CTesseraDlg::showMainWindow() {
    if (app_.state.lastDeviceCount != 0) {
        show();
        raise();
        activateWindow();
        return;
    }
    MessageBoxes::inform(nullptr, QString::fromStdString(app_.lang.text("MAIN_NO_DEVICE_PROMPT")),
                         QString());
}

void CTesseraDlg::firmwareCheck() {
    if (!link_ || !keyboardNeedsFirmwareUpgrade(*link_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ok = MessageBoxes::askOkCancel(
        QString::fromUtf8(kFirmwareTooOldCaption.data(), kFirmwareTooOldCaption.size()),
        QString::fromUtf8(kFirmwareTooOldText.data(), kFirmwareTooOldText.size()));
    if (!ok) {
        // Ends at once; only the files other programs could trip over are removed.
        if (server_) server_->close();
        events_.close();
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
    if (busy_) {
        deferred_.push_back([this] { exitCommand(); });
        return;
    }
    exited_ = true;
    hide();
    if (about_) about_->close();
    if (editor_) editor_->close();
    if (server_) server_->close();
    app_.instanceLock.release();
    events_.close();
    if (tray_) tray_->remove();
    if (buttons_.count(ctl::kApply)) buttons_[ctl::kApply]->setEnabled(false);
    if (port_) port_->close();
    {
        std::lock_guard lock(app_.state.workingProfileLock);
        working_.clear();
    }
    releaseImages();
    emit exitRequested();
}

void CTesseraDlg::onCommand(int commandId) {
    if (exited_) return;
    if (busy_ && commandId != msg::kCmdExit && commandId != ctl::kClose &&
        commandId != ctl::kMinimize) {
        return;  // one transaction at a time; the click is dropped
    }
    if (isProfileMenuCommand(commandId)) {
        const int profile = profileOfMenuCommand(commandId);
        runTransaction([this, profile] { profiles_->SelectOnboardProfile(profile); });
        return;
    }
    switch (commandId) {
        case ctl::kOk:
            accept();
            break;
        case ctl::kCancel:
            hide();
            break;
        case ctl::kApply:
            runTransaction([this] { assignments_->applyToKeyboard(); });
            break;
        case ctl::kDefault:
            runTransaction([this] { assignments_->resetKeysToDefault(link_->gKeyBankB()); });
            break;
        case ctl::kProfile1:
        case ctl::kProfile1 + 1:
        case ctl::kProfile1 + 2:
            onProfileButton(commandId - ctl::kProfile1);
            break;
        case ctl::kProfiles:
            showProfileMenu();
            break;
        case ctl::kMacro:
            editor_->openForMacroButton();
            break;
        case ctl::kMenu:
            showButtonMenu();
            break;
        case ctl::kSwitch: {
            const std::string_view caption = assignments_->switchColourSelectionMode();
            buttons_[ctl::kSwitch]->setText(QString::fromStdString(app_.lang.text(caption)));
            refreshKeyButtons();
            break;
        }
        case ctl::kLink:
            openWebAddress(linkAddress_);
            break;
        case ctl::kWebSite:
        case ctl::kWebSite + 1:
        case ctl::kWebSite + 2:
            openWebAddress(kWebAddresses[commandId - ctl::kWebSite]);
            break;
        case ctl::kHelp:
            openHelp();
            break;
        case ctl::kMinimize:
            showMinimized();
            break;
        case ctl::kClose:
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

bool CTesseraDlg::runTransaction(const std::function<void()>& work) {
    if (busy_ || !link_) return false;
    busy_ = true;
    progressFrame_ = 0;
    if (!progressFrames_.empty()) progress_->setPixmap(progressFrames_.front());
    progress_->show();
    progressTimer_.start();

    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    progressTimer_.stop();
    progress_->hide();
    busy_ = false;
    runDeferred();
    return true;
}

void CTesseraDlg::runDeferred() {
    while (!busy_ && !deferred_.empty()) {
        auto next = std::move(deferred_.front());
        deferred_.pop_front();
        next();
    }
}

void CTesseraDlg::accept() {
    onCommand(ctl::kApply);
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
    if (isEnterOrEscape(key)) return true;
    if (isArrow(key)) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus && focus->objectName() == QStringLiteral("control%1").arg(ctl::kEffectList)) {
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
    profiles_->ReloadActiveProfile(false);
    const int active = app_.state.activeProfileIndex;
    if (active >= 0) app_.state.selectedProfile = active;
    markProfileButtons(active);
    readLightingOnArrival(*link_, lighting_, colours_, app_.paths.userIni);
    setLightingPanelOpen(lighting_.state().panelOpen);
    emit lightingReread();
}

void CTesseraDlg::handleDeviceLost() {
    if (about_) about_->close();
    editor_->close();
    if (QWidget* effects = findChild<QWidget*>(QStringLiteral("control%1").arg(ctl::kEffectList))) {
        effects->setFocus();
    }
    buttons_[ctl::kProfile1]->setFocus();
}

void CTesseraDlg::handleLed() {
    std::lock_guard lock(app_.state.workingProfileLock);
    keys_->refreshGKeys(working_, app_.lang, app_.state.activeProfileIndex, link_->gKeyBankB(),
                        app_.state.colourSelectionMode != 0);
}

void CTesseraDlg::markProfileButtons(int active) {
    for (int p = 0; p < 3; ++p) buttons_[ctl::kProfile1 + p]->setSelected(p == active);
}

void CTesseraDlg::onKeyButton(int controlId) {
    if (busy_) return;
    if (lighting_.state().panelOpen) {
        // Painting keys belongs to the lighting panel; only the G keys go on.
        if (!std::count(GKeyButtonTable.begin(), GKeyButtonTable.end(), controlId)) return;
    }
    if (controlId == kFnControlId) return;
    const bool bankB = link_->gKeyBankB();
    if (app_.state.colourSelectionMode) {
        if (const auto selected = assignments_->flipMark(controlId, bankB)) {
            if (CPngButton* b = button(controlId)) b->setSelected(*selected);
        }
        return;
    }
    emit keyEditRequested(controlId);
}

void CTesseraDlg::onProfileButton(int profile) {
    // The lighting panel turns to page `profile` first; the key switch may be refused.
    runTransaction([this, profile] {
        if (profiles_->onProfileButton(profile)) {
            runOnUiThread(this, [this] { markProfileButtons(app_.state.activeProfileIndex); });
        }
    });
}

void CTesseraDlg::showProfileMenu() {
    profileMenu_->popup(QCursor::pos());
}

void CTesseraDlg::showButtonMenu() {
    fillButtonMenu(*buttonMenu_, app_.lang, [this](int id) { onCommand(id); });
    buttonMenu_->popup(QCursor::pos());
}

void CTesseraDlg::backup() {
    const QString path = FileDialogs::saveProfile(QString::fromStdString(app_.paths.userFolder));
    if (path.isEmpty()) return;
    backupWorkingProfile(*context_, path.toStdString());
}

void CTesseraDlg::restore() {
    const QString path = FileDialogs::openProfile(QString::fromStdString(app_.paths.userFolder));
    if (path.isEmpty()) return;
    const std::string file = path.toStdString();
    runTransaction([this, file] { restoreProfileFile(*context_, *assignments_, file); });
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
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir(QString::fromStdString(app_.paths.helpFolder))
                                .filePath(QStringLiteral("index.html"))));
}

void CTesseraDlg::setTrayIcon(int iconId) {
    if (tray_) tray_->setIcon(iconId);
}

void CTesseraDlg::armReloadTimer() {
    reloadTimer_.start();
}

void CTesseraDlg::showBank(bool bankB) {
    buttons_[ctl::kBankIndicator]->setIndicatorOn(bankB);
    keys_->labelBank(bankB);
}

void CTesseraDlg::showLanguageMessage(const std::string& textKey) {
    MessageBoxes::inform(this, QString::fromStdString(app_.lang.text(textKey)));
}

void CTesseraDlg::setLightingPanelOpen(bool open) {
    lighting_.state().panelOpen = open;
    if (!open) {
        previewTimer_.stop();
    } else if (!previewTimer_.isActive()) {
        previewTimer_.start(kPreviewFirstMs);
    }
}

WorkingProfile CTesseraDlg::workingProfileCopy() const {
    std::lock_guard lock(app_.state.workingProfileLock);
    return working_;
}

void CTesseraDlg::displayKeys(const WorkingProfile& working) {
    if (!keys_) return;
    keys_->refresh(working, app_.lang, app_.state.activeProfileIndex, link_ && link_->gKeyBankB(),
                   app_.state.colourSelectionMode != 0);
}

void CTesseraDlg::refreshKeyButtons() {
    // The caller may hold the working profile's lock on another thread: show a copy.
    const WorkingProfile copy = workingProfileCopy();
    runOnUiThread(this, [&] { displayKeys(copy); });
}

void CTesseraDlg::pendingChangesChanged(bool pending) {
    runOnUiThread(this, [&] {
        if (const auto found = buttons_.find(ctl::kApply); found != buttons_.end()) {
            found->second->setEnabled(pending);
        }
    });
}

void CTesseraDlg::keysReset() {}

int CTesseraDlg::openCompositeEditors() const {
    return editor_ ? editor_->openEditors() : 0;
}

void CTesseraDlg::profileMenuChanged(const ProfileMenuModel& menu) {
    runOnUiThread(this, [&] {
        if (!profileMenu_) return;
        fillProfileMenu(*profileMenu_, menu, [this](int id) { onCommand(id); });
        if (CPngButton* b = buttons_[ctl::kProfiles]) {
            b->setText(QString::fromStdString(menu.buttonCaption));
            b->setToolTip(QString::fromStdString(menu.buttonTooltip));
        }
    });
}

}  // namespace tessera
