/*
 * Owns the lighting panel's parts and runs its reads, its opening and closing, and the restore of
 * defaults. The constructor builds the queue and controls, then the parts that share them, and
 * ends with one refresh. Each read fills copies of the lighting block and key colours through
 * queue_. The finishing lambda takes the copies over, refreshes, matches the open state, and reads
 * again if a write went out in the meantime. userModesProfile_ records whose user modes are held,
 * so reread can notice a profile switched from the keyboard.
 */
#include "gui/lighting/LightingPanel.h"

#include <QComboBox>
#include <memory>

#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingArrival.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "core/lighting/LightingRestore.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileWindows.h"
#include "gui/devicesettings/ReportRateAndFlipView.h"
#include "gui/lighting/EffectPreviewAnimation.h"
#include "gui/lighting/KeyPainter.h"
#include "gui/lighting/LightingPanelCommon.h"
#include "gui/lighting/LightingPanelControls.h"
#include "gui/lighting/LightingPanelHandlers.h"
#include "gui/lighting/LightingPanelPresenter.h"
#include "gui/lighting/LightingTransactionQueue.h"
#include "gui/lighting/UserModeTools.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/UiThread.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/PictureButton.h"

namespace tessera {

LightingPanel::LightingPanel(MainWindowContext& context)
    : QObject(&context.window),
      context_(context),
      queue_(std::make_unique<LightingTransactionQueue>(context)),
      controls_(std::make_unique<LightingPanelControls>(context)) {
    LightingTransactionQueue& queue = *queue_;
    // Device settings hand their transactions to the same queue the panel's parts write through.
    deviceSettings_ = new ReportRateAndFlipView(
        context, [&queue](LightingTransaction transaction) { queue.send(std::move(transaction)); },
        this);
    // The painter is built before the preview, user modes, presenter and handlers, because each of
    // them takes a reference to it.
    painter_ = new KeyPainter(context, *controls_, queue, this);
    preview_ = new EffectPreviewAnimation(context, *painter_, this);
    userModes_ = new UserModeTools(context, *controls_, queue, *painter_, this);
    presenter_ = std::make_unique<LightingPanelPresenter>(context, *controls_, *deviceSettings_,
                                                          *userModes_, *painter_);
    handlers_ = new LightingPanelHandlers(context, *controls_, queue, *painter_, *preview_,
                                          *presenter_, this);
    connect(controls_->panelSwitch, &PictureButton::clicked, this, &LightingPanel::togglePanel);
    // The first refresh shows the state held before any read.
    refresh();
}

LightingPanel::~LightingPanel() = default;

QWidget* LightingPanel::control(int controlId) const {
    if (QWidget* panelControl = controls_->control(controlId)) return panelControl;
    return deviceSettings_->control(controlId);
}

bool LightingPanel::isOpen() const {
    return lightingPanelOpen(context_);
}

bool LightingPanel::previewRunning() const {
    return preview_->running();
}

void LightingPanel::previewTick() {
    preview_->tick();
}

void LightingPanel::refresh() {
    presenter_->refresh();
}

void LightingPanel::applyLanguage(int index) {
    presenter_->applyLanguage(index);
}

void LightingPanel::paintKey(int controlId) {
    painter_->paintKey(controlId);
}

int LightingPanel::listedEffect() const {
    return context_.lighting.effectTable().effectAt(controls_->effects->currentIndex());
}

// ---- Opening and closing ----

void LightingPanel::togglePanel() {
    if (isOpen()) {
        setOpen(false);
        return;
    }
    // The keyboard's active profile is selected again first; that may ask about unsaved
    // key assignments, or refuse while a dialog is open.
    auto accepted = std::make_shared<bool>(false);
    ProfileManager& profiles = context_.profileManager;
    const int active = context_.link.keyboard().activeProfileIndex;
    // The answer from onProfileButton reaches the second lambda through a shared bool that both
    // lambdas keep alive. The panel opens only if the switch was accepted and the panel is still
    // closed by then.
    queue_->run([accepted, &profiles, active] { *accepted = profiles.onProfileButton(active); },
                [this, accepted] {
                    if (*accepted && !isOpen()) setOpen(true);
                });
}

void LightingPanel::setOpen(bool open) {
    // The flag goes into the lighting state first, so isOpen() and the presenter below already see
    // it.
    LightingPanelModel(context_.lighting.state()).setPanelOpen(open, context_.app.paths.userIni);
    controls_->show(controls_->panelSwitch, panelSwitchPicture(open));
    // The buttons are cleared on both paths. Opening repaints them only for the user-defined
    // effect; closing hands them back to the profile windows.
    painter_->clearKeyButtons();
    if (open) {
        // The list's selection decides, as the user sees it.
        const int listed = listedEffect();
        // A listed effect of 0 leaves the state's effect as it was.
        if (listed != 0) context_.lighting.state().effect = listed;
        if (painter_->userEffectListed()) painter_->paintKeyButtons();
        controls_->baseColour->setColour(toQColor(context_.colours.settings().baseColour));
        preview_->restart();
    } else {
        context_.profiles.windows.refreshKeyButtons();
    }
    presenter_->applyVisibility();
    preview_->updateTimer();
    emit context_.events.lightingPanelSwitched(open);
}

// ---- Reading ----

void LightingPanel::readAndRefresh(std::function<void(LightingBlock&, KeyColourModel&)> read,
                                   bool readsUserModes) {
    // The read fills copies on the worker; the window's state changes only on its own thread.
    auto block = std::make_shared<LightingBlock>(context_.lighting);
    auto colours = std::make_shared<KeyColourModel>(context_.colours);
    // writesBefore records the queue's write count when the copies are made, so the finishing
    // lambda can tell that a write went out during the read.
    const std::uint64_t writesBefore = queue_->writesSent();
    queue_->run([block, colours, read] { read(*block, *colours); },
                [this, block, colours, readsUserModes, writesBefore] {
                    // wasOpen is read before the block is replaced. When the read brings a
                    // different open flag, setOpen runs for it so the switch, the buttons and the
                    // timer follow.
                    const bool wasOpen = isOpen();
                    context_.lighting = *block;
                    if (readsUserModes) {
                        context_.colours = *colours;
                        // Only a read that loads user modes replaces the colours, records their
                        // profile and clears the history; a plain reread keeps all three.
                        userModesProfile_ = selectedProfile(context_);
                        painter_->forgetSteps();  // the page was loaded anew
                    }
                    preview_->restart();
                    refresh();
                    if (isOpen() != wasOpen) setOpen(isOpen());
                    emit refreshed();
                    // A control was used while the read was under way: its write went out
                    // after the read, so what was read is stale. Read again behind that write.
                    if (queue_->writesSent() != writesBefore) reread();
                });
}

void LightingPanel::readOnArrival() {
    DeviceLink& link = context_.link;
    const std::string file = context_.app.paths.userIni;
    readAndRefresh(
        [&link, file](LightingBlock& block, KeyColourModel& colours) {
            readLightingOnArrival(link, block, colours, file);
        },
        true);
}

void LightingPanel::reread() {
    // The keyboard's own profile key switched profiles: the panel turns to the new profile
    // as a profile button does, user modes included.
    if (userModesProfile_ >= 0 && selectedProfile(context_) != userModesProfile_) {
        // This is reached only after user modes were loaded once (userModesProfile_ is not -1) and
        // the selected profile no longer matches them.
        turnToProfile(selectedProfile(context_));
        return;
    }
    DeviceLink& link = context_.link;
    const std::string file = context_.app.paths.userIni;
    readAndRefresh(
        [&link, file](LightingBlock& block, KeyColourModel&) { rereadLighting(link, block, file); },
        false);
}

void LightingPanel::turnToProfile(int profile) {
    // Profiles outside 0 to kProfileCount - 1 are ignored; an open panel closes before the read.
    if (profile < 0 || profile >= kProfileCount) return;
    DeviceLink& link = context_.link;
    if (isOpen()) setOpen(false);
    const std::string file = context_.app.paths.userIni;
    readAndRefresh(
        [&link, file, profile](LightingBlock& block, KeyColourModel& colours) {
            // Writes queued before this one still go to the profile they were made on.
            link.keyboard().selectedProfile = profile;
            // On a nonzero result, or a block without user modes, the colour copy stays as copied.
            // Because readsUserModes is true, it is still taken over and the history is still
            // forgotten.
            if (rereadLighting(link, block, file) != 0 || !block.supportsUserModes()) return;
            colours.loadUserModeNames(profile);
            colours.loadUserMode(profile).send(link);
        },
        true);
}

void LightingPanel::restoreDefaults() {
    std::vector<LightingTransaction> sequence;
    // The lambda changes the list, the buttons and the state. Its transactions are sent by the
    // loop below straight to context_.link, not through queue_. With the panel closed the sequence
    // stays empty and nothing is sent.
    runOnUiThread(this, [&] {
        if (!isOpen()) return;
        {
            // The list shows effect 1 before its write goes out.
            const QSignalBlocker quiet(controls_->effects);
            // The blocker keeps this index change from emitting, so it triggers no write through
            // any connected handler.
            controls_->effects->setCurrentIndex(context_.lighting.effectTable().effectListIndex(1));
        }
        painter_->clearKeyButtons();
        sequence =
            restoreLightingDefaults(context_.lighting, context_.colours, selectedProfile(context_));
        painter_->forgetSteps();  // the default modes replace the page
        preview_->restart();
        refresh();
    });
    for (const LightingTransaction& transaction : sequence) transaction.send(context_.link);
}

}  // namespace tessera
