#include "core/lighting/preview/EffectPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessera {
namespace {

constexpr int kLeft = 0xFF;
constexpr int kRight = 0x00;
constexpr Colour kMain = makeColour(255, 255, 255);

PreviewInput inputFor(int effect, bool multiColour = false, int direction = kLeft) {
    PreviewInput input;
    input.effect = effect;
    input.direction = direction;
    input.multiColour = multiColour;
    input.colour = kMain;
    return input;
}

Colour colourOf(const EffectPreview& preview, int controlId) {
    for (const PreviewKeyColour& key : preview.keyColours()) {
        if (key.controlId == controlId) return key.colour;
    }
    ADD_FAILURE() << "no colour for control " << controlId;
    return 0;
}

// With a white main colour and one colour, a key's red channel is its level.
int levelOf(const EffectPreview& preview, int controlId) {
    return redOf(colourOf(preview, controlId));
}

// Tab .. ] on the home row: keys of one cell each, columns 1..13.
std::vector<Colour> homeRow(const EffectPreview& preview) {
    std::vector<Colour> row;
    for (int column = 1; column <= 13; ++column) {
        row.push_back(colourOf(preview, PreviewKeyGrid[2][column]));
    }
    return row;
}

TEST(EffectPreviewTest, RunningEffectsMoveOneColumnPerTick) {
    struct Case {
        int effect;
        bool multiColour;
        int direction;
        int shift;  // columns per tick, negative = to the left
    };
    const Case cases[] = {
        {1, true, kLeft, -1},
        {1, true, kRight, +1},
        {1, false, kLeft, -1},
        {1, false, kRight, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "multi " << c.multiColour << " dir " << c.direction);
        EffectPreview preview;
        const PreviewInput input = inputFor(c.effect, c.multiColour, c.direction);
        ASSERT_EQ(preview.previewTick(input), PreviewPaint::Colours);
        const std::vector<Colour> before = homeRow(preview);
        preview.previewTick(input);
        const std::vector<Colour> after = homeRow(preview);
        for (int x = 1; x + 1 < static_cast<int>(after.size()); ++x) {
            EXPECT_EQ(after[x], before[x - c.shift]) << "column " << x + 1;
        }
        if (c.multiColour) {
            // Neighbouring columns are nine rainbow entries apart.
            const auto at = [](Colour colour) {
                return std::find(RainbowPalette.begin(), RainbowPalette.end(), colour) -
                       RainbowPalette.begin();
            };
            EXPECT_EQ((at(after[0]) + 9) % kRainbowColours, at(after[1]));
        }
    }
}

TEST(EffectPreviewTest, ColourBandsMoveOneRowEveryThirtyTwoThirdsTicks) {
    for (int direction : {kLeft, kRight}) {
        EffectPreview preview;
        const PreviewInput input = inputFor(12, false, direction);
        const auto rowColours = [&preview] {
            std::vector<Colour> rows;
            for (int row = 0; row < kPreviewRows; ++row) {
                rows.push_back(colourOf(preview, PreviewKeyGrid[row][2]));
            }
            return rows;
        };
        preview.previewTick(input);
        const std::vector<Colour> before = rowColours();
        for (int tick = 0; tick < 32; ++tick) preview.previewTick(input);
        const std::vector<Colour> after = rowColours();
        // 32 ticks of 3 entries are three bands of 32: up with direction 0xFF, else down.
        for (int row = 0; row + 3 < kPreviewRows; ++row) {
            if (direction == kLeft) {
                EXPECT_EQ(after[row], before[row + 3]) << "row " << row;
            } else {
                EXPECT_EQ(after[row + 3], before[row]) << "row " << row;
            }
        }
    }
}

TEST(EffectPreviewTest, StaticEffectPaintsTheSameColoursEveryTick) {
    for (bool multiColour : {false, true}) {
        EffectPreview preview;
        const PreviewInput input = inputFor(6, multiColour);
        preview.previewTick(input);
        const auto first = preview.keyColours();
        preview.previewTick(input);
        for (int i = 0; i < EffectPreview::kPaintedButtons; ++i) {
            EXPECT_EQ(preview.keyColours()[i].colour, first[i].colour);
        }
        if (multiColour) {
            EXPECT_EQ(colourOf(preview, 1083), RainbowPalette[0]);   // left Ctrl, column 0
            EXPECT_EQ(colourOf(preview, 1056), RainbowPalette[9]);   // Tab, column 1
            EXPECT_EQ(colourOf(preview, 1022), RainbowPalette[18]);  // Esc, column 2
            // Column 21 takes entry 189; column 22 starts again at 0.
            EXPECT_EQ(colourOf(preview, 1106), RainbowPalette[189]);  // Num *
            EXPECT_EQ(colourOf(preview, 1107), RainbowPalette[0]);    // Num -
        } else {
            for (const PreviewKeyColour& key : preview.keyColours()) {
                EXPECT_EQ(key.colour, kMain) << key.controlId;
            }
        }
    }
}

TEST(EffectPreviewTest, EffectsWithoutPreviewClearAndTheUserModeKeepsItsColours) {
    for (int effect : {7, 8, 9, 17, 19, 0, 21, 255, -1}) {
        EffectPreview preview;
        EXPECT_EQ(preview.previewTick(inputFor(effect)), PreviewPaint::Clear) << effect;
    }
    EffectPreview preview;
    preview.previewTick(inputFor(6));
    const auto painted = preview.keyColours();
    EXPECT_EQ(preview.previewTick(inputFor(20)), PreviewPaint::Keep);
    for (int i = 0; i < EffectPreview::kPaintedButtons; ++i) {
        EXPECT_EQ(preview.keyColours()[i].colour, painted[i].colour);
    }
}

// Every key button and Fn gets a colour from the first tick on: the grid, the spiral and the
// rings between them reach every key (Right Win through Fn's cell).
TEST(EffectPreviewTest, EveryKeyIsPaintedByEffectsThatLightTheWholeKeyboard) {
    struct Case {
        int effect;
        bool multiColour;
    };
    const Case cases[] = {{1, true}, {2, true},   {3, true},   {4, false}, {5, true},
                          {6, true}, {11, false}, {12, false}, {18, false}};
    for (const Case& c : cases) {
        EffectPreview preview;
        ASSERT_EQ(preview.previewTick(inputFor(c.effect, c.multiColour)), PreviewPaint::Colours);
        for (const PreviewKeyColour& key : preview.keyColours()) {
            EXPECT_NE(key.colour, 0u) << "effect " << c.effect << " key " << key.controlId;
        }
    }
}

TEST(EffectPreviewTest, FirstRippleOfEffect13RisesFromBelowTheBottomRow) {
    EffectPreview preview;
    const int bottomKey = PreviewKeyGrid[5][9];  // Right Alt
    const int topKey = PreviewKeyGrid[0][9];     // F6
    int bottomLit = 0;
    int topLit = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        preview.previewTick(inputFor(13));
        if (bottomLit == 0 && levelOf(preview, bottomKey) > 0) bottomLit = tick;
        if (topLit == 0 && levelOf(preview, topKey) > 0) topLit = tick;
    }
    EXPECT_EQ(bottomLit, 2);
    EXPECT_EQ(topLit, 7);  // six ticks after the seed, where the next ripple starts
}

TEST(EffectPreviewTest, LitKeyFadesToDarkOnItsSetsSchedule) {
    struct Case {
        int effect;
        int key;
        int litTick;
        int shownWhenLit;
        int ticksToDark;
    };
    const Case cases[] = {
        // Effect 10 lights the first key of its order on the first tick, again 35 ticks on.
        {10, SpiralOrder[TwinkleOrder[0]], 1, 235, 32},
        // Effect 14's sweep lights the left Ctrl key on its second step.
        {14, 1083, 2, 225, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        EffectPreview preview;
        std::vector<int> levels{0};
        for (int tick = 1; tick <= c.litTick + c.ticksToDark; ++tick) {
            preview.previewTick(inputFor(c.effect));
            levels.push_back(levelOf(preview, c.key));
        }
        EXPECT_EQ(levels[c.litTick - 1], 0);
        EXPECT_EQ(levels[c.litTick], c.shownWhenLit);
        for (int tick = c.litTick + 1; tick < c.litTick + c.ticksToDark - 1; ++tick) {
            EXPECT_GT(levels[tick], 0) << "tick " << tick;
            EXPECT_LE(levels[tick], levels[tick - 1]) << "tick " << tick;
        }
        EXPECT_EQ(levels[c.litTick + c.ticksToDark - 1], 0);
    }
}

TEST(EffectPreviewTest, Effect14StartsItsShowOverOnceTheRippleHasPassed) {
    EffectPreview preview;
    std::vector<int> lightings;
    int previous = 0;
    for (int tick = 1; tick <= 200; ++tick) {
        preview.previewTick(inputFor(14));
        const int level = levelOf(preview, 1083);
        if (level > previous) lightings.push_back(tick);
        previous = level;
    }
    // The sweep, the ripple from P, the sweep again, ...
    ASSERT_GE(lightings.size(), 3u);
    EXPECT_GT(lightings[1], 51) << "the ripple comes after the sweep and the pairs";
}

TEST(EffectPreviewTest, RestartStartsThePreviewAfresh) {
    struct Case {
        int effect;
        bool startsAfresh;  // counters of effects 1..5, 10, 11 and 12 carry on
    };
    const Case cases[] = {{16, true}, {18, true}, {15, false}, {1, false}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        EffectPreview fresh;
        fresh.previewTick(inputFor(c.effect));

        EffectPreview preview;
        for (int tick = 0; tick < 40; ++tick) preview.previewTick(inputFor(c.effect));
        preview.restartPreview();
        preview.previewTick(inputFor(c.effect));

        bool same = true;
        for (int i = 0; i < EffectPreview::kPaintedButtons; ++i) {
            same = same && preview.keyColours()[i].colour == fresh.keyColours()[i].colour;
        }
        EXPECT_EQ(same, c.startsAfresh);
    }
}

// Long runs of every effect number in every form, switching forms in between, so that each
// form takes over counters the other left anywhere: in one-colour form with a white main
// colour, every key of an effect with a main-colour choice shows a grey level, whatever the
// multi-colour form left behind (and, under the sanitizers, no index leaves its table).
TEST(EffectPreviewTest, OneColourFormPaintsOnlyGreysAfterTheMultiColourForm) {
    const std::vector<int> withMainColour = {1, 2, 3, 5, 7, 8, 9, 10, 13, 14, 15};
    EffectPreview preview;
    for (int effect = -1; effect <= 22; ++effect) {
        SCOPED_TRACE(effect);
        const bool checked = std::count(withMainColour.begin(), withMainColour.end(), effect) > 0;
        preview.restartPreview();
        // Uneven stretches, so that counters are taken over at many different points.
        for (int stretch = 0; stretch < 12; ++stretch) {
            const bool multiColour = stretch % 2 == 0;
            const PreviewInput input =
                inputFor(effect, multiColour, stretch / 2 % 2 == 0 ? kLeft : kRight);
            for (int tick = 0; tick < 50 + 17 * stretch; ++tick) {
                const PreviewPaint paint = preview.previewTick(input);
                if (paint != PreviewPaint::Colours || multiColour || !checked) continue;
                for (const PreviewKeyColour& key : preview.keyColours()) {
                    const Colour c = key.colour;
                    ASSERT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c))
                        << "control " << key.controlId << " tick " << tick << " colour " << c;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tessera
