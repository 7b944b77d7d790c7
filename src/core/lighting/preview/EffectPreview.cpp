/*
 * Animates the on-screen preview one tick at a time. previewTick runs initialise lazily, then lets
 * stepEffect paint a colour per preview slot for the selected effect, then copies each button's
 * slot colour into keyColours_. The grid, spiral and ring effects derive their colours from a
 * per-effect entry of counters_, moved by stepCounter, and from the palette and curves. The
 * twinkle and ripple effects instead light keys in KeyLevels and fade them every tick; the ripples
 * also move fronts held in RipplePlanes. slotColours_ persists between ticks, so a slot an effect
 * does not paint keeps its previous colour.
 */
#include "core/lighting/preview/EffectPreview.h"

namespace tessera {

namespace {

constexpr int kWaveLength = static_cast<int>(WaveCurve.size());
constexpr int kCometSpan = 128;  // the comet's index runs 0..128
constexpr int kBreathingLength = static_cast<int>(BreathingCurve.size());
// Random indices fall in 0..254; randomColour reduces them further modulo 192.
constexpr int kRandomColourIndices = 255;

// Effect 6 advances 9 palette entries per column and restarts at 0 after 189. Columns 0..21 get 0,
// 9, ..., 189, and column 22 gets 0 again.
constexpr int kStaticStride = 9;
constexpr int kStaticLastIndex = 189;

// Holds the slot of each painted button, indexed like keyColours_: the key-button-table positions,
// then Fn's matrix position in the last entry.
constexpr auto kButtonSlots = [] {
    std::array<std::uint8_t, EffectPreview::kPaintedButtons> slots{};
    for (int i = 0; i < kKeyButtons; ++i) {
        slots[i] = static_cast<std::uint8_t>(KeyButtonTable[i].position);
    }
    slots[kKeyButtons] = kFnMatrixPosition;
    return slots;
}();

// Moves a running counter by step within 0..modulus-1: forwards for any direction but 0.
// A counter left by a form of the effect with a wider range is first brought into this one.
int stepCounter(int counter, int step, int modulus, int direction) {
    // One add or subtract is enough because every call here passes a step below modulus. For
    // example, counter 150 from the rainbow form, with modulus 96, becomes 54, and step 7 forwards
    // then gives 61.
    counter %= modulus;
    if (direction != 0) {
        counter += step;
        if (counter >= modulus) counter -= modulus;
    } else {
        counter -= step;
        if (counter < 0) counter += modulus;
    }
    return counter;
}

// Expects index already in 0..modulus-1 and step at most modulus, so a single subtraction wraps
// it.
int wrapAdd(int index, int step, int modulus) {
    index += step;
    return index >= modulus ? index - modulus : index;
}

// Multiplies each channel by factor/255, rounded down. Factor 255 keeps the colour, 0 gives black,
// and a channel of 200 at factor 128 gives 100.
Colour scaled(Colour colour, int factor) {
    const auto channel = [factor](std::uint8_t value) {
        return static_cast<std::uint8_t>(value * factor / 255);
    };
    return makeColour(channel(redOf(colour)), channel(greenOf(colour)), channel(blueOf(colour)));
}

// Paints every grid cell that holds a key with paint(row, column); a wide key ends with the
// colour of its last cell.
template <typename Paint>
void paintGrid(std::array<Colour, kPreviewSlots>& slots, Paint paint) {
    for (int row = 0; row < kPreviewRows; ++row) {
        for (int column = 0; column < kPreviewColumns; ++column) {
            const std::uint8_t slot = PreviewGridSlots[row][column];
            if (slot != kNoPreviewSlot) slots[slot] = paint(row, column);
        }
    }
}

}  // namespace

EffectPreview::EffectPreview() {
    for (int i = 0; i < kPaintedButtons; ++i) {
        // The last button carries Fn's control id.
        keyColours_[i].controlId = i < kKeyButtons ? KeyButtonTable[i].controlId : kFnControlId;
    }
    for (int k = 0; k < kKeyButtons; ++k) {
        // Spiral neighbours start 33 palette entries apart, folded into 1..192. Key 5 gets 198 -
        // 192 = 6; key 63 stops at 192, which effect 11's first tick turns into 0.
        int phase = 33 * (k + 1);
        while (phase >= kRainbowColours + 1) phase -= kRainbowColours;
        keyPhases_[k] = static_cast<std::uint8_t>(phase);
    }
    // Effect 13's first ripple rises from just below the bottom row, once per program run.
    planes13_.plant(9, 6);
}

std::uint8_t EffectPreview::randomColourIndex() {
    // xorshift32: a fixed sequence, so a preview looks the same each time it is shown.
    randomState_ ^= randomState_ << 13;
    randomState_ ^= randomState_ >> 17;
    randomState_ ^= randomState_ << 5;
    return static_cast<std::uint8_t>(randomState_ % kRandomColourIndices);
}

// Clears only effect 15's and 16's state, the levels shared with twinkle, effect 14's script and
// counter 18. Effect 13's and 14's levels and planes carry on. The seeds put effect 16's front at
// column 1, row 0 and effect 15's at column 9, row 6.
void EffectPreview::initialise() {
    levels16_.clear();
    levelsOther_.clear();
    planes16_.clear();
    planes15_.clear();
    script14_.reset();
    counters_[18] = 0;
    planes16_.plant(1, 0);
    planes15_.plant(9, 6);
    initialised_ = true;
}

PreviewPaint EffectPreview::previewTick(const PreviewInput& input) {
    if (!initialised_) initialise();
    // Returns before anything is stepped or copied.
    if (input.effect == 20) return PreviewPaint::Keep;
    if (!stepEffect(input)) return PreviewPaint::Clear;
    // Each button takes its slot's current colour, even when this effect did not repaint that slot
    // this tick.
    for (int i = 0; i < kPaintedButtons; ++i) keyColours_[i].colour = slotColours_[kButtonSlots[i]];
    return PreviewPaint::Colours;
}

bool EffectPreview::stepEffect(const PreviewInput& input) {
    const bool multi = input.multiColour;
    const int dir = input.direction;
    const Colour main = input.colour;
    // Effects outside 0..18 share counters_[0]; each named effect owns the entry of its number.
    int& counter = counters_[input.effect >= 0 && input.effect < 19 ? input.effect : 0];

    switch (input.effect) {
        case 1:
            if (multi) {
                counter = stepCounter(counter, 9, kRainbowColours, dir);
                // Spreads the rainbow across columns at 9 entries per column, so 23 columns span
                // 207 entries, a little more than one rainbow.
                paintGrid(slotColours_, [&](int, int column) {
                    return RainbowPalette[(counter + 9 * column) % kRainbowColours];
                });
            } else {
                counter = stepCounter(counter, 7, kWaveLength, dir);
                // Example: counter 90 at column 2 reads WaveCurve[(90 + 14) % 96] = WaveCurve[8] =
                // 38.
                paintGrid(slotColours_, [&](int, int column) {
                    return scaled(main, WaveCurve[(counter + 7 * column) % kWaveLength]);
                });
            }
            return true;
        case 2:
            if (multi) {
                counter = stepCounter(counter, 4, kRainbowColours, dir);
                paintGrid(slotColours_, [&](int, int column) {
                    return RainbowPalette[(counter + 5 * column) % kRainbowColours];
                });
            } else {
                // The comet's counter always moves forwards; the direction only decides whether
                // the per-column index rises or falls.
                counter = stepCounter(counter, 4, kCometSpan, 1);
                // The comet's head leads towards the direction of travel; its tail trails behind.
                const bool leftwards = dir == 0xFF;
                for (int row = 0; row < kPreviewRows; ++row) {
                    // Every row starts from the same counter, so all rows match column by column.
                    // The index moves before column 0 is read.
                    int index = counter;
                    for (int column = 0; column < kPreviewColumns; ++column) {
                        if (leftwards) {
                            index += 5;
                            // Moving leftwards, the index can reach 128, the last CometCurve
                            // entry; moving rightwards, it stays in 0..127. Example: counter 20
                            // rightwards gives column 0 index 15 (234) and column 1 index 10
                            // (114).
                            if (index > kCometSpan) index -= kCometSpan;
                        } else {
                            index -= 5;
                            if (index < 0) index += kCometSpan;
                        }
                        const std::uint8_t slot = PreviewGridSlots[row][column];
                        if (slot != kNoPreviewSlot)
                            slotColours_[slot] = scaled(main, CometCurve[index]);
                    }
                }
            }
            return true;
        case 3: {
            // The counter and the running index share one modulus, as wrapAdd requires; each
            // spiral key is 5 entries further on.
            const int modulus = multi ? kRainbowColours : kWaveLength;
            counter = stepCounter(counter, 4, modulus, dir);
            int index = counter;
            for (std::uint8_t slot : SpiralSlots) {
                slotColours_[slot] = multi ? RainbowPalette[index] : scaled(main, WaveCurve[index]);
                index = wrapAdd(index, 5, modulus);
            }
            return true;
        }
        case 4:
            counter = stepCounter(counter, 2, kRainbowColours, dir);
            for (std::uint8_t slot : SpiralSlots) slotColours_[slot] = RainbowPalette[counter];
            return true;
        case 5: {
            // Breathing ignores direction and lights every grid key with one factor.
            counter = stepCounter(counter, 2, kBreathingLength, 1);
            const int factor = BreathingCurve[counter];
            paintGrid(slotColours_, [&](int, int column) {
                // 7 * column reaches 154 at column 22, which is still inside the rainbow, so no
                // wrap is needed.
                return scaled(multi ? RainbowPalette[7 * column] : main, factor);
            });
            return true;
        }
        case 6:
            for (int row = 0; row < kPreviewRows; ++row) {
                int index = 0;
                for (int column = 0; column < kPreviewColumns; ++column) {
                    const std::uint8_t slot = PreviewGridSlots[row][column];
                    if (slot != kNoPreviewSlot)
                        slotColours_[slot] = multi ? RainbowPalette[index] : main;
                    index = index + kStaticStride > kStaticLastIndex ? 0 : index + kStaticStride;
                }
            }
            return true;
        case 10:
            stepTwinkle(input);
            return true;
        case 11:
            for (int k = 0; k < kKeyButtons; ++k) {
                // Each key advances 3 entries from its own phase; passing the end restarts it at
                // 0, not at the remainder.
                int phase = keyPhases_[k] + 3;
                if (phase >= kRainbowColours) phase = 0;
                keyPhases_[k] = static_cast<std::uint8_t>(phase);
                slotColours_[SpiralSlots[k]] = RainbowPalette[phase];
            }
            return true;
        case 12:
            counter = stepCounter(counter, 3, kRainbowColours, dir);
            paintGrid(slotColours_, [&](int row, int) {
                // Advances 32 entries per row, so the six rows together span exactly one rainbow.
                return RainbowPalette[(counter + 32 * row) % kRainbowColours];
            });
            return true;
        case 13:
        case 14:
        case 15:
        case 16:
            stepRipple(input.effect, input);
            return true;
        case 18:
            counter = stepCounter(counter, 2, kRainbowColours, dir);
            for (int ring = 0; ring < kRingCount; ++ring) {
                // Each ring is 21 entries further on, with ring 0 already 21 past the counter. The
                // 12 rings cover 252 entries, so the outer rings wrap.
                const Colour colour = RainbowPalette[(counter + 21 * (ring + 1)) % kRainbowColours];
                for (std::uint8_t slot : RingSlots[ring]) {
                    if (slot != kNoPreviewSlot) slotColours_[slot] = colour;
                }
            }
            return true;
        default:  // 7, 8, 9, 17 and unknown effects have no preview
            return false;
    }
}

void EffectPreview::stepTwinkle(const PreviewInput& input) {
    // counters_[10] is the position in TwinkleOrder; lighting 3 keys per tick visits all 105 in 35
    // ticks.
    int& next = counters_[10];
    for (int i = 0; i < 3; ++i) {
        // A random index is drawn even in single-colour mode, so the generator advances either
        // way.
        levelsOther_.light(SpiralSlots[TwinkleOrder[next]], randomColourIndex());
        next = wrapAdd(next, 1, kKeyButtons);
    }
    for (std::uint8_t slot : SpiralSlots) {
        // Keys lit this tick fade at once, so they show 235, not 255.
        const std::uint8_t level = levelsOther_.fade(slot);
        const Colour colour =
            input.multiColour ? randomColour(levelsOther_.colourIndex(slot)) : input.colour;
        slotColours_[slot] = scaled(colour, level);
    }
}

void EffectPreview::stepRipple(int effect, const PreviewInput& input) {
    // Effect 15 shares levelsOther_ with effect 10, so lit keys carry over between them unless
    // initialise runs in between.
    RipplePlanes& planes = effect == 13   ? planes13_
                           : effect == 14 ? planes14_
                           : effect == 15 ? planes15_
                                          : planes16_;
    KeyLevels& levels = effect == 13   ? levels13_
                        : effect == 14 ? levels14_
                        : effect == 16 ? levels16_
                                       : levelsOther_;

    // Seeding.
    switch (effect) {
        case 13: {
            // Ripples start alternately below the bottom row and at the top row of column 9,
            // each when the one before has reached the other edge.
            const std::uint8_t column = planes.columnUnion(9);
            // Any other value, including 0, plants nothing this tick.
            if (column == 0x01) {
                planes.plant(9, 0);
            } else if (column == 0x40) {
                planes.plant(9, 6);
            }
            break;
        }
        case 14:
            script14_.step(planes, levels);
            break;
        case 15: {
            // Example: counters_[15] 0 gives base 7, plants columns 10, 13 and 16, and stores 16.
            // The next tick gives base 0, plants 3, 6 and 9, and stores 9. The tick after that
            // gives base 16 and plants 19, 22 and 2.
            const int base = (counters_[15] + 7) % kPreviewColumns;
            for (int offset : {3, 6, 9}) planes.plant((base + offset) % kPreviewColumns, 0);
            counters_[15] = (base + 9) % kPreviewColumns;
            break;
        }
        case 16:
            // Bounces between the top-left and the bottom-right corner.
            if (planes.columnUnion(1) == 0x01) planes.plant(1, 0);
            if (planes.columnUnion(kPreviewColumns - 1) == 0x40)
                planes.plant(kPreviewColumns - 1, 6);
            break;
    }

    // Lighting: every key under a front.
    for (int column = 0; column < kPreviewColumns; ++column) {
        if (planes.columnUnion(column) == 0) continue;
        for (int row = 0; row < kPreviewRows; ++row) {
            const std::uint8_t slot = PreviewGridSlots[row][column];
            if (slot == kNoPreviewSlot || !planes.isSet(row, column)) continue;
            if (input.multiColour) {
                // In multi-colour mode every lit key draws a new index; otherwise the old colour
                // index stays and only the level is reset.
                levels.light(slot, randomColourIndex());
            } else {
                levels.light(slot);
            }
        }
    }

    // The fronts move after lighting, so this tick lit the seeded or carried positions.
    if (effect == 15) {
        planes.fall();
    } else {
        planes.spread();
    }

    for (std::uint8_t slot : SpiralSlots) {
        // A level of 255 here becomes 235, or 225 under effect 14's quick schedule.
        const std::uint8_t level = levels.fade(slot);
        const Colour colour =
            input.multiColour ? randomColour(levels.colourIndex(slot)) : input.colour;
        slotColours_[slot] = scaled(colour, level);
    }
}

}  // namespace tessera
