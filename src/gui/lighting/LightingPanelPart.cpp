#include "gui/lighting/LightingPanelPart.h"

#include <QPointer>

#include "core/keys/KeyCodes.h"
#include "gui/lighting/LightingPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowEvents.h"

namespace tessera {

namespace {

bool isGKey(int controlId) {
    const std::optional<KeyButtonRef> button = keyButtonOfControl(controlId);
    return button && button->isGKey;
}

class LightingPanelPart : public MainWindowPart {
  public:
    explicit LightingPanelPart(MainWindowContext& context)
        // The window owns the panel's widgets and the panel itself.
        : panel_(new LightingPanel(context)) {
        MainWindowEvents& events = context.events;
        LightingPanel* panel = panel_;
        connect(&events, &MainWindowEvents::keyboardArrived, panel, [this, panel] {
            arrived_ = true;
            panel->readOnArrival();
        });
        connect(&events, &MainWindowEvents::lightingChangedOnKeyboard, panel,
                &LightingPanel::reread);
        // Read as at an arrival: the lighting with the user modes, their page not sent again.
        connect(&events, &MainWindowEvents::userModesChanged, panel, &LightingPanel::readOnArrival);
        connect(&events, &MainWindowEvents::profileButtonSwitched, panel,
                &LightingPanel::turnToProfile);
        connect(&events, &MainWindowEvents::languageChanged, panel, [this, panel](int index) {
            panel->applyLanguage(index);
            if (arrived_) panel->reread();  // the effect names come with the read
        });
        connect(&events, &MainWindowEvents::keyButtonClicked, panel, [panel](int controlId) {
            if (panel->isOpen() && !isGKey(controlId)) panel->paintKey(controlId);
        });
    }

    // The keys were reset by the default button, before they are applied.
    void keysReset() override {
        if (panel_) panel_->restoreDefaults();
    }

  private:
    QPointer<LightingPanel> panel_;
    bool arrived_ = false;
};

}  // namespace

std::unique_ptr<MainWindowPart> createLightingPanelPart(MainWindowContext& context) {
    return std::make_unique<LightingPanelPart>(context);
}

}  // namespace tessera
