/*
 * Decodes a raw lighting record into LightingState. Plain bytes are copied straight across, and
 * the clamps and conditional takes that the panel mappers rely on are applied.
 */
#include "core/lighting/LightingState.h"

#include <algorithm>

namespace tessera {

namespace {
Colour colourAt(const LightingRecord& record, int offset) {
    return makeColour(record[offset], record[offset + 1], record[offset + 2]);
}
}  // namespace

void LightingState::decode(const LightingRecord& record) {
    effect = record[field::kEffect];
    brightness = record[field::kBrightness];
    speed = record[field::kSpeed];
    direction = record[field::kDirection];
    multiColour = record[field::kMultiColour] != 0;
    const Colour colour = colourAt(record, field::kColour);
    mainColour = colour;
    // One colour in the record feeds all three colour buttons, so they match after every decode.
    reactiveColour = colour;
    thirdColour = colour;
    // For example, a raw report rate of 7 becomes 3.
    reportRate = std::min<int>(record[field::kReportRate], 3);
    colourChoice = record[field::kColourChoice] <= 3 ? record[field::kColourChoice] : 0;
    const std::uint8_t reactive = record[field::kReactiveMultiColour];
    // Outside effect 7, or for byte values above 1, reactiveMultiColour keeps its previous value,
    // so decode is not a full reset.
    if (effect == 7 && reactive <= 1) reactiveMultiColour = reactive == 1;
    const std::uint8_t trigger = record[field::kTrigger];
    // Byte 19 sets both trigger flags together as opposites: 0 selects single key, 1 selects grid,
    // and 2 or more leaves both unchanged.
    if (trigger <= 1) {
        singleKeyTrigger = trigger == 0;
        gridTrigger = trigger == 1;
    }
    stoneColour = colourAt(record, field::kStoneColour);
    stoneMultiColour = record[field::kStoneMultiColour] != 0;
    ribbonColour = colourAt(record, field::kRibbonColour);
    ribbonMultiColour = record[field::kRibbonMultiColour] != 0;
}

}  // namespace tessera
