/*
 * Decides and performs automatic profile switches. Focus events, whether from the first focus
 * source that starts or from setFocusedApplication, and process lists read on a timer go into
 * policy_. Each then leads to check(), via a zero timer for focus, which either switches to
 * policy_.decide's target through the transaction runner or re-arms decideTimer_. The rules are
 * loaded at construction, on every watcher signal and after every save; a file that fails to load
 * leaves policy_'s rules as they were and sets problem_. switching_ blocks re-entry during a
 * switch and keeps the part's own profile change from being counted as manual.
 */
#include "gui/apprules/AppRulesPart.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/apprules/AppRulesFile.h"
#include "core/apprules/RunningProcesses.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingTransaction.h"
#include "core/platform/FileIo.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileWindows.h"
#include "gui/apprules/AppRulesPage.h"
#include "gui/apprules/WaylandFocusSource.h"
#include "gui/apprules/X11FocusSource.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/profiles/CTessera_DlgProfile.h"

namespace tessera {

namespace {

// The process list is read every 2000 ms while updateProcessWatch() keeps the timer on.
constexpr int kProcessIntervalMs = 2000;

// TESSERA_APP_RULES_SETTLE_MS shortens the settle time for tests.
AppSwitchPolicy::Clock::duration settleTime() {
    if (const char* text = std::getenv("TESSERA_APP_RULES_SETTLE_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        // Accepted only when the whole value is a decimal number from 0 to 60000. For example,
        // "250" gives 250 ms, while "5s" stops strtol at 's' and falls back to the default.
        if (end != text && *end == '\0' && ms >= 0 && ms <= 60000) {
            return std::chrono::milliseconds(ms);
        }
    }
    return AppSwitchPolicy::kDefaultSettle;
}

}  // namespace

std::unique_ptr<MainWindowPart> createAppRulesPart(MainWindowContext& context) {
    return std::make_unique<AppRulesPart>(context);
}

AppRulesPart::AppRulesPart(MainWindowContext& context)
    : MainWindowPart(&context.events), context_(context), policy_(settleTime()) {
    rulesPath_ = QString::fromStdString(AppRulesFile::defaultPath());
    // Every start() restarts the single shot, so only the latest requested delay runs check().
    decideTimer_.setSingleShot(true);
    connect(&decideTimer_, &QTimer::timeout, this, [this] { check(); });
    processTimer_.setInterval(kProcessIntervalMs);
    connect(&processTimer_, &QTimer::timeout, this, [this] { readProcesses(); });
    // File and folder signals both reload; reloadRules() emits nothing when neither the rules nor
    // the problem changed, so repeated signals for one save are harmless.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { reloadRules(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reloadRules(); });
    connect(&context.events, &MainWindowEvents::profileChanged, this,
            [this] { onProfileChanged(); });
    connect(&context.events, &MainWindowEvents::deviceLost, this, [this] {
        // The next profile seen after this counts as a keyboard arriving, not as a manual switch.
        lastSeenActive_ = -1;
        updateProcessWatch();
    });
    connect(&context.runner, &TransactionRunner::busyChanged, this, [this](bool busy) {
        // A decision that waited for the runner is retried as soon as it goes idle; check() leaves
        // that case to this handler.
        if (!busy && policy_.pending()) decideTimer_.start(0);
    });
    reloadRules();

    // Wayland is tried before X11 and only the first that starts is kept. If neither starts, only
    // setFocusedApplication and process rules drive switching.
    std::vector<std::unique_ptr<FocusSource>> sources;
    sources.push_back(std::make_unique<WaylandFocusSource>());
    sources.push_back(std::make_unique<X11FocusSource>());
    for (auto& source : sources) {
        // The first display server that answers: under XWayland both would.
        if (source->start([this](const FocusedApplication& focus) { onFocus(focus); })) {
            sources_.push_back(std::move(source));
            break;
        }
    }
}

AppRulesPart::~AppRulesPart() = default;

void AppRulesPart::addPageTo(CTessera_DlgProfile& profileManager) {
    page_ = new AppRulesPage(*this, context_.app);
    profileManager.addPage("RULES_TAB", page_);
    // page_ is the connection's context object, so the connection ends when the page is destroyed.
    connect(&context_.events, &MainWindowEvents::languageChanged, page_,
            &AppRulesPage::applyLanguage);
}

void AppRulesPart::setFocusedApplication(const QString& appId, const QString& title) {
    FocusedApplication focus{{appId.toStdString()}, title.toStdString()};
    // Remembered for picking: these desktops tell of the window in front only.
    std::erase_if(helperApplications_,
                  [&](const FocusedApplication& seen) { return seen.ids == focus.ids; });
    helperApplications_.push_back(focus);
    onFocus(focus);
}

std::vector<FocusedApplication> AppRulesPart::openApplications() const {
    // Helper entries come first, so on duplicate ids the helper's entry is kept and the source's
    // is dropped.
    std::vector<FocusedApplication> open = helperApplications_;
    for (const auto& source : sources_) {
        for (FocusedApplication& application : source->openApplications()) {
            open.push_back(std::move(application));
        }
    }
    std::vector<FocusedApplication> unique;
    for (FocusedApplication& application : open) {
        const bool known = std::any_of(unique.begin(), unique.end(), [&](const auto& seen) {
            return seen.ids == application.ids;
        });
        if (!known) unique.push_back(std::move(application));
    }
    return unique;
}

void AppRulesPart::reloadRules() {
    watchRulesFile();
    const AppRulesLoad loaded = AppRulesFile::load(rulesPath_.toStdString());
    const QString problem = QString::fromStdString(loaded.error);
    const bool problemChanged = problem != problem_;
    problem_ = problem;
    // A failed load keeps the previous rules; the error is printed and signalled only when it
    // differs from the last one, so repeated watcher signals print it once.
    if (!loaded.rules) {
        if (problemChanged) {
            std::fprintf(stderr, "tessera: %s; the rules in use stay.\n", loaded.error.c_str());
            emit rulesChanged();
        }
        return;
    }
    if (*loaded.rules == policy_.rules()) {
        if (problemChanged) emit rulesChanged();
        return;
    }
    // New rules may start or stop the process timer and may call for a switch at once, hence the
    // check() after the signal.
    policy_.setRules(*loaded.rules);
    updateProcessWatch();
    emit rulesChanged();
    check();
}

bool AppRulesPart::saveRules(const AppRuleSet& rules) {
    const std::string path = rulesPath_.toStdString();
    // A file that does not load now is moved aside before it is overwritten.
    if (!AppRulesFile::load(path).rules) AppRulesFile::setAside(path);
    const bool saved = AppRulesFile::save(path, rules);
    // Followed at once (the folder watcher comes later, and finds nothing new).
    reloadRules();
    // The write's result; callers compare against rules() to see what the reload kept.
    return saved;
}

bool AppRulesPart::setPaused(bool paused) {
    // Starts from the rules in use and changes only paused, so a refused file is replaced by those
    // rules.
    AppRuleSet rules = policy_.rules();
    rules.paused = paused;
    return saveRules(rules);
}

void AppRulesPart::watchRulesFile() {
    // The file is replaced by a rename at every save, and may not exist yet: watch the
    // folder (made here, so that it can be watched) and the file.
    const QString folder = QFileInfo(rulesPath_).absolutePath();
    makeFolders(folder.toStdString());
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    if (QFileInfo::exists(rulesPath_) && !watcher_.files().contains(rulesPath_)) {
        watcher_.addPath(rulesPath_);
    }
}

void AppRulesPart::onFocus(const FocusedApplication& focus) {
    policy_.focusChanged(focus, AppSwitchPolicy::Clock::now());
    // Decided from the event loop, never inside the source's own event handling (a switch
    // waits in a nested event loop, which would read the source's socket again).
    decideTimer_.start(0);
}

void AppRulesPart::onProfileChanged() {
    const int active = context_.app.keyboard.activeProfileIndex.load();
    // Three cases. A change from a known profile outside switchTo() is manual (for example 0 to
    // 2). The first valid profile after none means a keyboard arrived. During switchTo(),
    // lastSeenActive_ already equals the new profile, so neither case applies.
    if (!switching_ && lastSeenActive_ >= 0 && active >= 0 && active != lastSeenActive_) {
        policy_.manualSwitch();  // the window, the tray, the keyboard's key, the CLI
    } else if (lastSeenActive_ < 0 && active >= 0) {
        policy_.keyboardArrived();
    }
    lastSeenActive_ = active;
    updateProcessWatch();
    check();
}

void AppRulesPart::updateProcessWatch() {
    // The process list is watched only while a process rule exists, the rules are not paused and a
    // keyboard is present (index ≥ 0). Starting the watch reads the list at once rather than after
    // the first 2 s.
    const bool wanted = policy_.rules().hasProcessRules() && !policy_.rules().paused &&
                        context_.app.keyboard.activeProfileIndex.load() >= 0;
    if (wanted && !processTimer_.isActive()) {
        processTimer_.start();
        readProcesses();
    } else if (!wanted) {
        processTimer_.stop();
    }
}

void AppRulesPart::readProcesses() {
    policy_.processesChanged(readRunningProcesses());
    check();
}

bool AppRulesPart::keyboardBusy() const {
    const ProfileWindows& windows = context_.profiles.windows;
    // Busy while the runner works, a composite editor is open, key assignments are unsaved, or the
    // profile dialog has changes waiting to be applied.
    return context_.runner.busy() || windows.openCompositeEditors() > 0 ||
           context_.assignments.pendingChanges() || windows.profileDialogApplyEnabled();
}

void AppRulesPart::check() {
    if (switching_) return;
    const auto now = AppSwitchPolicy::Clock::now();
    const bool busy = keyboardBusy();
    const int active = context_.app.keyboard.activeProfileIndex.load();
    if (const std::optional<AppRuleTarget> target = policy_.decide(now, active, busy)) {
        switchTo(*target);
        return;
    }
    if (!policy_.pending() || active < 0) return;
    // Waiting for focus to settle, or for an editor or unapplied changes to go (the runner's
    // end is followed by itself): ask again then.
    using namespace std::chrono;
    // For example, a nextCheck 300 ms away starts the timer at 300; one already past is clamped to
    // 0, and while busy the timer polls every 500 ms.
    const auto wait = duration_cast<milliseconds>(policy_.nextCheck() - now).count();
    decideTimer_.start(busy ? 500 : static_cast<int>(std::max<long long>(wait, 0)));
}

void AppRulesPart::switchTo(const AppRuleTarget& target) {
    switching_ = true;
    bool switched = false;
    // target and switched are captured by reference and switched is read right after, so this
    // depends on run() having executed the closure by the time it returns.
    context_.runner.run([this, &target, &switched] {
        // As the profile menu switches: the information block only.
        const int active = context_.app.keyboard.activeProfileIndex.load();
        // An already active profile is not selected again; the user mode is sent only after the
        // profile is in place.
        switched = target.profile == active ||
                   context_.profileManager.SelectOnboardProfile(target.profile);
        if (switched && target.userMode) {
            switched = context_.colours.selectUserMode(target.profile, *target.userMode)
                           .send(context_.link) == kDeviceOk;
        }
    });
    if (switched) {
        policy_.switched(target);
        // Set before the signal, so onProfileChanged() sees no change and does not count this as
        // manual.
        lastSeenActive_ = context_.app.keyboard.activeProfileIndex.load();
        emit context_.events.profileChanged();
    }
    switching_ = false;
}

}  // namespace tessera
