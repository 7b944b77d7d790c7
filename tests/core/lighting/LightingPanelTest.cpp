// What each lighting control writes and what the panel shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LightingTestFolder.h"
#include "core/keys/ControlIds.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "core/lighting/LightingPanelSwitch.h"
#include "core/lighting/LightingPanelView.h"

namespace tessera {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Area = AreaWrite::Area;

// A write to the Parameters area at a field offset.
AreaWrite param(int field, Bytes bytes) {
    return {Area::Parameters, field, std::move(bytes)};
}

// selectEffect stores the effect in every case. Effects 1, 3 and 15 also write the multi-colour
// flag to field 4, here 1 because multiColour is true. Effects 4, 6, 18 and 20 write only field 0.
// Effects 19, 21 and 0 write nothing.
TEST(LightingPanelModel, EffectSelectionWritesPerEffect) {
    struct Case {
        int effect;
        std::vector<AreaWrite> writes;
    };
    const Case cases[] = {
        {1, {param(0, {1}), param(4, {1})}},
        {3, {param(0, {3}), param(4, {1})}},
        {15, {param(0, {15}), param(4, {1})}},
        {4, {param(0, {4})}},
        {6, {param(0, {6})}},
        {18, {param(0, {18})}},
        {20, {param(0, {20})}},
        {19, {}},
        {21, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        LightingState state;
        state.multiColour = true;
        LightingPanelModel model(state);
        EXPECT_EQ(model.selectEffect(c.effect).writes(), c.writes) << c.effect;
        EXPECT_EQ(state.effect, c.effect);  // taken in every case
    }
}

// The list bytes are 12, empty, 2. The empty slot is skipped, so list index 1 is effect 2. That
// effect writes field 0, then field 4 with the default flag, 0.
TEST(LightingPanelModel, EffectListIndexSelectsThroughTheTable) {
    InfoBlockBytes info{};
    info[kEffectListOffset] = 12;
    info[kEffectListOffset + 2] = 2;
    LightingState state;
    LightingPanelModel model(state);
    EXPECT_EQ(model.onEffectSelected(EffectTable(info), 1).writes(),
              (std::vector<AreaWrite>{param(0, {2}), param(4, {0})}));
}

// A slider writes only when the value changes and the position is in range; brightness 5 and speed
// -1 write nothing. Speed positions run the other way: position 0 is speed 4, and position 4
// writes speed 0.
TEST(LightingPanelModel, SlidersWriteOnlyChangedValues) {
    LightingState state;
    state.brightness = 2;
    state.speed = 4;
    LightingPanelModel model(state);
    EXPECT_TRUE(model.onBrightnessSlider(2).empty());
    EXPECT_EQ(model.onBrightnessSlider(4).writes(), (std::vector<AreaWrite>{param(1, {4})}));
    EXPECT_EQ(state.brightness, 4);
    EXPECT_TRUE(model.onSpeedSlider(0).empty());  // position 0 is speed 4
    EXPECT_EQ(model.onSpeedSlider(4).writes(), (std::vector<AreaWrite>{param(2, {0})}));
    EXPECT_EQ(state.speed, 0);
    EXPECT_TRUE(model.onBrightnessSlider(5).empty());  // outside the slider
    EXPECT_TRUE(model.onSpeedSlider(-1).empty());
}

// Both colour buttons write field 4 = 0 before the three colour bytes at field 5. Each copies the
// colour into the other swatch's field. Each clears only its own multi-colour flag.
TEST(LightingPanelModel, ColourChoiceTurnsMultiColourOffFirst) {
    LightingState state;
    state.multiColour = true;
    state.reactiveMultiColour = true;
    LightingPanelModel model(state);
    const std::vector<AreaWrite> expected{param(4, {0}), param(5, {0x12, 0x34, 0x56})};
    EXPECT_EQ(model.onMainColourChosen(makeColour(0x12, 0x34, 0x56)).writes(), expected);
    EXPECT_FALSE(state.multiColour);
    EXPECT_TRUE(state.reactiveMultiColour);  // the main button leaves the reactive flag
    EXPECT_EQ(state.reactiveColour, makeColour(0x12, 0x34, 0x56));

    state.multiColour = true;
    EXPECT_EQ(model.onReactiveColourChosen(makeColour(0x12, 0x34, 0x56)).writes(), expected);
    EXPECT_FALSE(state.reactiveMultiColour);
    EXPECT_EQ(state.mainColour, makeColour(0x12, 0x34, 0x56));
}

TEST(LightingPanelModel, SwitchesDirectionSwatchesAndReportRate) {
    LightingState state;
    LightingPanelModel model(state);
    // multiColour starts off, so the click writes 1.
    EXPECT_EQ(model.onMultiColourClicked().writes(), (std::vector<AreaWrite>{param(4, {1})}));
    // 1175 flips both flags and writes the new multi-colour flag.
    EXPECT_EQ(model.onReactiveMultiColourClicked().writes(),
              (std::vector<AreaWrite>{param(4, {0})}));
    EXPECT_TRUE(state.reactiveMultiColour);
    // Direction true is stored as 255 and written as 0xFF; false is written as 0.
    EXPECT_EQ(model.onDirection(true).writes(), (std::vector<AreaWrite>{param(3, {0xFF})}));
    EXPECT_EQ(state.direction, 255);
    EXPECT_EQ(model.onDirection(false).writes(), (std::vector<AreaWrite>{param(3, {0})}));
    // Colour choice writes field 17 and report rate writes field 15; a value of 4 is rejected by
    // both. Unlike the sliders, report rate writes even when the value is unchanged.
    EXPECT_EQ(model.onColourChoice(2).writes(), (std::vector<AreaWrite>{param(17, {2})}));
    EXPECT_TRUE(model.onColourChoice(4).empty());
    EXPECT_EQ(model.onReportRate(2).writes(), (std::vector<AreaWrite>{param(15, {2})}));
    // The selected button clicked again writes again.
    EXPECT_EQ(model.onReportRate(2).writes(), (std::vector<AreaWrite>{param(15, {2})}));
    EXPECT_TRUE(model.onReportRate(4).empty());
}

// restoreDefaults returns two write sets, the effect change and the full default record.
TEST(LightingPanelModel, RestoreDefaultsSelectsEffectOneThenWritesTheRecord) {
    LightingState state;
    state.effect = 17;
    state.multiColour = false;
    state.reportRate = 3;
    LightingPanelModel model(state);
    const auto restore = model.restoreDefaults();
    // The effect change runs with the flag as it was, before the defaults are set.
    EXPECT_EQ(restore.effect.writes(), (std::vector<AreaWrite>{param(0, {1}), param(4, {0})}));
    // The whole default record is sent as one write starting at field 0.
    const auto record = defaultRecordBytes();
    EXPECT_EQ(restore.record.writes(),
              (std::vector<AreaWrite>{param(0, Bytes(record.begin(), record.end()))}));
    // After the restore, the state holds the default values, including multi-colour on and report
    // rate 0.
    EXPECT_EQ(state.effect, 1);
    EXPECT_EQ(state.brightness, 2);
    EXPECT_EQ(state.speed, 2);
    EXPECT_EQ(state.direction, 0);
    EXPECT_TRUE(state.multiColour);
    EXPECT_TRUE(state.reactiveMultiColour);
    EXPECT_EQ(state.mainColour, kWhite);
    EXPECT_EQ(state.thirdColour, kRed);
    EXPECT_EQ(state.reportRate, 0);
}

// For each effect, the controls among panelRuleControls that should show with the panel open. With
// the panel closed, none show.
TEST(LightingPanelView, VisibilityFollowsTheEffect) {
    using namespace control;
    struct Case {
        int effect;
        std::vector<int> visible;
    };
    const Case cases[] = {
        {1,
         {kEffectList, kBrightnessLabel, kBrightnessSlider, kSpeedLabel, kSpeedSlider,
          kDirectionLabel, kDirectionButtonFirst, kDirectionButtonSecond, kMainColourLabel,
          kMainColour, kMultiColourLabel, kMultiColour}},
        {6,
         {kEffectList, kBrightnessLabel, kBrightnessSlider, kReactiveColourLabel, kReactiveColour,
          kReactiveMultiColour, kReactiveMultiColourLabel}},
        {17, {kEffectList, kBrightnessLabel, kBrightnessSlider, 1194, 1195, 1196, 1197}},
        {18,
         {kEffectList, kBrightnessLabel, kBrightnessSlider, kDirectionLabel, kDirectionButtonFirst,
          kDirectionButtonSecond}},
        {20,
         {kEffectList, kBrightnessLabel, kBrightnessSlider, kPaintColourLabel, kPaintColour,
          kBaseColourLabel, kBaseColour, kToolLabel, kToolPaint, kToolBase, kUserModeList}},
        {19, {}},  // not a known effect: even the effect list hides
        {21, {}},
    };
    for (const Case& c : cases) {
        // Every rule control is checked against the list. This catches a control that shows when
        // it should not, as well as one that is missing.
        for (int id : panelRuleControls()) {
            const bool expected =
                std::find(c.visible.begin(), c.visible.end(), id) != c.visible.end();
            EXPECT_EQ(isPanelControlVisible(id, true, c.effect), expected)
                << "effect " << c.effect << " control " << id;
            EXPECT_FALSE(isPanelControlVisible(id, false, c.effect));  // panel closed
        }
    }
    EXPECT_FALSE(isPanelControlVisible(1211, true, 1));  // the swatch pictures are never shown
}

// Brightness pictures are named by the value itself. Speed pictures follow their own table rather
// than the value. Both give nothing above 25.
TEST(LightingPanelView, SliderPictures) {
    struct Case {
        int value;
        std::optional<std::string> brightness, speed;
    };
    const Case cases[] = {
        {0, "0.bmp", "9.bmp"},
        {4, "4.bmp", "5.bmp"},
        {5, "5.bmp", "10.bmp"},
        {6, "6.bmp", "16.bmp"},
        {7, "7.bmp", "18.bmp"},
        {8, "8.bmp", "17.bmp"},
        {9, "9.bmp", "16.bmp"},
        {10, "10.bmp", "15.bmp"},
        {25, "25.bmp", "0.bmp"},
        {26, std::nullopt, std::nullopt},
        {255, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brightnessPicture(c.value), c.brightness) << c.value;
        EXPECT_EQ(speedPicture(c.value), c.speed) << c.value;
    }
    // Speed 0 puts the slider at position 4, and speed 9 puts it at position 0.
    EXPECT_EQ(speedSliderPosition(0), 4);
    EXPECT_EQ(speedSliderPosition(9), 0);
}

// Effect 2 uses caption key Static2 and effect 12 uses Static3; other effects use the plain key.
// Direction 255 picks one picture pair. Any other value, such as 7, picks the pair shown for 0.
TEST(LightingPanelView, DirectionControlsMoveAndChangePicturesWithTheEffect) {
    struct Case {
        int effect, direction;
        std::string_view caption, first, second;
    };
    const Case cases[] = {
        {2, 255, "CONTROL_BLFXStatic2", "leftdown.bmp", "rightup.bmp"},
        {2, 0, "CONTROL_BLFXStatic2", "leftup.bmp", "rightdown.bmp"},
        {12, 255, "CONTROL_BLFXStatic3", "updown.bmp", "downup.bmp"},
        {12, 0, "CONTROL_BLFXStatic3", "upup.bmp", "downdown.bmp"},
        {18, 255, "CONTROL_BLFXStatic", "kuosandown.bmp", "julong.bmp"},
        {18, 0, "CONTROL_BLFXStatic", "kuosan.bmp", "julongdown.bmp"},
        {5, 7, "CONTROL_BLFXStatic", "leftup.bmp", "rightdown.bmp"},  // not 255: second
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directionLayoutKeys(c.effect).caption, c.caption) << c.effect;
        const PicturePair pictures = directionPictures(c.effect, c.direction);
        EXPECT_EQ(pictures.first, c.first) << c.effect << "/" << c.direction;
        EXPECT_EQ(pictures.second, c.second) << c.effect << "/" << c.direction;
    }
    EXPECT_EQ(directionLayoutKeys(12).second, "CONTROL_BLFXRStaPic3");
}

// The swatch at the colour-choice index gets the "ok" picture; choice 2 marks the third swatch. A
// report rate of 7 selects the last button. RGB entries above 255 are capped at 255, and
// non-numbers give nullopt.
TEST(LightingPanelView, SwatchesToolsAndEntryBoxes) {
    EXPECT_EQ(swatchPictures(2),
              (std::array<std::string, 4>{"hong.bmp", "huang.bmp", "lvok.bmp", "lan.bmp"}));
    EXPECT_EQ(swatchPictures(9)[0], "hongok.bmp");
    EXPECT_EQ(toolPictures(1), (std::array<std::string, 2>{"user1up.bmp", "user2down.bmp"}));
    EXPECT_EQ(reportRateSelection(7), (std::array<bool, 4>{false, false, false, true}));
    EXPECT_EQ(clampRgbEntry("300"), 255);
    EXPECT_EQ(clampRgbEntry("42"), 42);
    EXPECT_EQ(clampRgbEntry("abc"), std::nullopt);
}

// presentPanel turns the state and effect table into everything the panel shows. The cases cover
// the list selection, speed position and pictures, direction layout, report-rate buttons, switch
// picture and visible controls.
TEST(LightingPanelView, RefreshPresentsTheDecodedState) {
    InfoBlockBytes info{};
    const std::uint8_t offered[] = {1, 12, 19, 20};
    std::copy(std::begin(offered), std::end(offered), info.begin() + kEffectListOffset);
    const EffectTable effects(info);
    LightingState state;
    state.panelOpen = true;
    state.effect = 12;
    state.speed = 6;
    state.direction = 255;
    state.reportRate = 1;
    LightingPanelPresentation view = presentPanel(state, effects);
    // Effect 12 is at list index 1 of the offered list.
    EXPECT_EQ(view.effectSelection, 1);
    // Speed 6 gives slider position 0 and picture "16.bmp", the same picture the speed table gives
    // for 6.
    EXPECT_EQ(view.speedPosition, 0);
    EXPECT_EQ(view.speedPicture, "16.bmp");
    EXPECT_EQ(view.directionPictures.first, "updown.bmp");
    EXPECT_EQ(view.directionLayout.caption, "CONTROL_BLFXStatic3");
    EXPECT_EQ(view.reportRates, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(view.panelSwitchPicture, "dengdown.bmp");
    EXPECT_FALSE(view.paintKeysFromPage);
    EXPECT_EQ(view.visibleControls, visibleControls(true, 12));

    state.effect = 19;  // listed but unknown: the selection stays, everything hides
    view = presentPanel(state, effects);
    // nullopt here differs from the -1 returned below for a known effect missing from the list.
    EXPECT_EQ(view.effectSelection, std::nullopt);
    EXPECT_TRUE(view.visibleControls.empty());
    state.effect = 3;  // known but not offered: no selection
    EXPECT_EQ(presentPanel(state, effects).effectSelection, -1);
    state.effect = 20;
    // Only effect 20 takes paint keys from the page.
    EXPECT_TRUE(presentPanel(state, effects).paintKeysFromPage);
}

// On a refresh (false), a stored 1 opens the panel and a 0 leaves it as it is. On arrival (true),
// the stored value is taken as it stands. setPanelOpen writes 1 or 0 to the ini, and
// readPanelSwitchValue reads it back.
TEST(LightingPanelSwitch, RefreshOnlyOpensWhileArrivalTakesTheStoredValue) {
    TempFolder folder;
    const std::string ini = folder.path() + "wskb.ini";
    LightingBlock block;
    block.state().panelOpen = true;
    block.readPanelSwitch(ini, false);  // missing file: "0" leaves it open on a refresh
    EXPECT_TRUE(block.state().panelOpen);
    block.readPanelSwitch(ini, true);  // ... and closes it on arrival
    EXPECT_FALSE(block.state().panelOpen);

    LightingPanelModel model(block.state());
    model.setPanelOpen(true, ini);
    EXPECT_EQ(readPanelSwitchValue(ini), 1);
    block.state().panelOpen = false;
    block.readPanelSwitch(ini, false);
    EXPECT_TRUE(block.state().panelOpen);
    model.setPanelOpen(false, ini);
    EXPECT_EQ(readPanelSwitchValue(ini), 0);
}

}  // namespace
}  // namespace tessera
