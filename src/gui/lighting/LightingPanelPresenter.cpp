/*
 * Pushes the lighting state into the panel's controls without causing writes. refresh redraws
 * everything from a presentation that presentPanel builds over the state and the keyboard's effect
 * table. It ends with showRgb and applyVisibility, which the handlers also call on their own after
 * a change. Each programmatic change to a list or RGB box is made under a QSignalBlocker, so
 * showing a state does not feed it back as a new user choice.
 */
#include "gui/lighting/LightingPanelPresenter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/keys/ControlIds.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/EffectNames.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingPanelView.h"
#include "gui/devicesettings/ReportRateAndFlipView.h"
#include "gui/lighting/KeyPainter.h"
#include "gui/lighting/LightingPanelCommon.h"
#include "gui/lighting/LightingPanelControls.h"
#include "gui/lighting/UserModeTools.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinPlacement.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/PictureSlider.h"

namespace tessera {

using namespace control;

LightingPanelPresenter::LightingPanelPresenter(MainWindowContext& context,
                                               LightingPanelControls& controls,
                                               ReportRateAndFlipView& deviceSettings,
                                               UserModeTools& userModes, KeyPainter& painter)
    : context_(context),
      controls_(controls),
      deviceSettings_(deviceSettings),
      userModes_(userModes),
      painter_(painter) {}

void LightingPanelPresenter::refresh() {
    const LightingState& state = context_.lighting.state();
    const EffectTable table = context_.lighting.effectTable();
    const LightingPanelPresentation view = presentPanel(state, table);
    LightingPanelControls& c = controls_;
    {
        // Blocked so rebuilding the list does not fire currentIndexChanged and send an effect
        // write.
        const QSignalBlocker quiet(c.effects);
        const std::vector<std::string> names =
            effectNames(table, context_.app.lang, context_.app.lang.languageIndex());
        c.effects->clear();
        for (const std::string& name : names) c.effects->addItem(QString::fromStdString(name));
        // Without a selection the index is -1, which leaves the list showing no effect.
        c.effects->setCurrentIndex(view.effectSelection ? *view.effectSelection : -1);
    }
    deviceSettings_.showReportRates(view.reportRates);
    c.brightness->setPosition(view.brightnessPosition);
    // The pictures are optional: when the view has none, the slider keeps its current picture
    // while its position still moves.
    if (view.brightnessPicture) {
        c.brightness->setPicture(QString::fromStdString(*view.brightnessPicture),
                                 c.picture(*view.brightnessPicture));
    }
    c.speed->setPosition(view.speedPosition);
    if (view.speedPicture) {
        c.speed->setPicture(QString::fromStdString(*view.speedPicture),
                            c.picture(*view.speedPicture));
    }
    c.mainColour->setColour(toQColor(state.mainColour));
    c.reactiveColour->setColour(toQColor(state.reactiveColour));
    c.thirdColour->setColour(toQColor(state.thirdColour));
    // These controls are reached by id and cast to the widget types the code uses for them.
    static_cast<ColourPickerButton*>(c.control(1187))->setColour(toQColor(state.stoneColour));
    static_cast<ColourPickerButton*>(c.control(1191))->setColour(toQColor(state.ribbonColour));
    c.show(c.multiColour, view.multiColourPicture);
    c.show(c.reactiveMultiColour, view.multiColourPicture);
    c.show(static_cast<PictureButton*>(c.control(1188)),
           multiColourPicture(state.stoneMultiColour));
    c.show(static_cast<PictureButton*>(c.control(1192)),
           multiColourPicture(state.ribbonMultiColour));
    c.show(static_cast<PictureButton*>(c.control(1183)),
           multiColourPicture(state.singleKeyTrigger));
    c.show(static_cast<PictureButton*>(c.control(1180)), multiColourPicture(state.gridTrigger));
    userModes_.refresh();
    for (std::size_t i = 0; i < c.swatches.size(); ++i) c.show(c.swatches[i], view.swatches[i]);
    // A colour choice outside 0 to 3 is set to 0 in the state; the swatches above were already
    // drawn from the view.
    if (state.colourChoice < 0 || state.colourChoice > 3) {
        context_.lighting.state().colourChoice = 0;
    }
    c.show(c.panelSwitch, view.panelSwitchPicture);
    // The RGB boxes and the visibility come after every value is in place; the keys are painted
    // only when the view asks for it.
    showRgb();
    applyVisibility();
    if (view.paintKeysFromPage) painter_.paintKeyButtons();
}

void LightingPanelPresenter::applyLanguage(int index) {
    // Each caption label is paired with its key in the light-text section of the language tables.
    const std::pair<int, const char*> captions[] = {
        {kPanelSwitchLabel, "Deng"},
        {kBrightnessLabel, "Light"},
        {kSpeedLabel, "Speed"},
        {kDirectionLabel, "FX"},
        {kMainColourLabel, "Color"},
        {kMultiColourLabel, "DC"},
        {kReactiveColourLabel, "Color"},
        {kReactiveMultiColourLabel, "DC"},
        {kPaintColourLabel, "Color"},
        {kBaseColourLabel, "JColor"},
        {kToolLabel, "Tool"},
    };
    for (const auto& [id, key] : captions) {
        static_cast<QLabel*>(controls_.control(id))
            ->setText(QString::fromStdString(context_.app.lang.lightText(key, index)));
    }
    deviceSettings_.applyLanguage(index);
    QComboBox* effects = controls_.effects;
    const QSignalBlocker quiet(effects);
    const std::vector<std::string> names =
        effectNames(context_.lighting.effectTable(), context_.app.lang, index);
    // Names are replaced in place, up to the shorter of the list and the name table, so the
    // current index survives a language change.
    for (int i = 0; i < effects->count() && i < static_cast<int>(names.size()); ++i) {
        effects->setItemText(i, QString::fromStdString(names[static_cast<std::size_t>(i)]));
    }
}

void LightingPanelPresenter::applyVisibility() {
    // The direction buttons are moved before their pictures are set. Each rule control then gets
    // its visibility from the panel's open state and the effect; ids with no widget are skipped.
    const bool open = lightingPanelOpen(context_);
    const int effect = context_.lighting.state().effect;
    placeDirection();
    showDirectionPictures();
    for (const int id : panelRuleControls()) {
        if (QWidget* widget = controls_.control(id))
            widget->setVisible(isPanelControlVisible(id, open, effect));
    }
    // The RGB boxes show only while the panel is open, whatever the effect.
    for (QLineEdit* edit : controls_.rgb) edit->setVisible(open);
}

void LightingPanelPresenter::placeDirection() {
    const DirectionLayoutKeys keys = directionLayoutKeys(context_.lighting.state().effect);
    // The effect's layout keys are turned into Latin-1 QStrings for the lookup in the window's
    // ini, and each widget is moved there at its current size.
    const auto key = [](auto text) { return QString::fromLatin1(text.data(), text.size()); };
    moveKeepSize(*controls_.directionLabel, context_.window.ini(), key(keys.caption));
    moveKeepSize(*controls_.directionFirst, context_.window.ini(), key(keys.first));
    moveKeepSize(*controls_.directionSecond, context_.window.ini(), key(keys.second));
}

void LightingPanelPresenter::showDirectionPictures() {
    const LightingState& state = context_.lighting.state();
    // The two pictures depend on both the effect and the current direction.
    const PicturePair pictures = directionPictures(state.effect, state.direction);
    controls_.show(controls_.directionFirst, pictures.first);
    controls_.show(controls_.directionSecond, pictures.second);
}

void LightingPanelPresenter::showRgb() {
    // Each box gets one channel of the colour the boxes stand for: a red of 200 shows as 200 in
    // the first box.
    const Colour colour = rgbEntryColour(context_);
    const std::array<std::uint8_t, 3> parts = {redOf(colour), greenOf(colour), blueOf(colour)};
    for (std::size_t i = 0; i < controls_.rgb.size(); ++i) {
        QLineEdit* edit = controls_.rgb[i];
        if (edit->hasFocus()) continue;  // the user is typing there
        // Blocked so onRgbEdited does not run for the presenter's own text.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::number(parts[i]));
    }
}

}  // namespace tessera
