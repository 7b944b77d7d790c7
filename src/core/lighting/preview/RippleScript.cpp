/*
 * Scripts the ripple preview as a state machine that moves on once per step call. Sweep and Pairs
 * light slots from tables through KeyLevels, and each lit key takes the next colour index. Source
 * plants one bit in the planes, and Spread waits for the ripple to cover the goal cell. Settle
 * waits for the goal key's level to reach 0 and then calls reset.
 */
#include "core/lighting/preview/RippleScript.h"

#include "core/lighting/preview/PreviewTables.h"

namespace tessera {

namespace {

constexpr int kPairSteps = 31;
// Each lit key moves the index on by 11 modulo 255: 0, 11, ..., 242, 253, then 264 % 255 = 9.
constexpr int kColourIndexStep = 11;
constexpr int kColourIndices = 255;

struct GridCell {
    int row;
    int column;
};

// Used only in constant expressions, so a control id missing from the grid reaches the throw and
// fails the build.
constexpr GridCell firstCellOf(int controlId) {
    for (int row = 0; row < kPreviewRows; ++row) {
        for (int column = 0; column < kPreviewColumns; ++column) {
            if (PreviewKeyGrid[row][column] == controlId) return {row, column};
        }
    }
    throw "key has no grid cell";
}

constexpr GridCell kSourceCell = firstCellOf(1053);  // P
constexpr GridCell kGoalCell = firstCellOf(1083);    // left Ctrl
constexpr int kGoalSlot = PreviewGridSlots[kGoalCell.row][kGoalCell.column];

}  // namespace

void RippleScript::reset() {
    act_ = Act::Sweep;
    actStep_ = 0;
    colourIndex_ = 0;
}

void RippleScript::lightKey(KeyLevels& levels, std::uint8_t slot) {
    // Cells without a key are skipped without moving the colour index.
    if (slot == kNoPreviewSlot) return;
    levels.light(slot, colourIndex_);
    colourIndex_ = static_cast<std::uint8_t>((colourIndex_ + kColourIndexStep) % kColourIndices);
}

void RippleScript::step(RipplePlanes& planes, KeyLevels& levels) {
    switch (act_) {
        case Act::Sweep:
            for (std::uint8_t slot : SweepSlots[actStep_]) lightKey(levels, slot);
            if (++actStep_ == kSweepSteps) {
                act_ = Act::Pairs;
                actStep_ = 0;
            }
            break;
        case Act::Pairs:
            // When PairSlots has fewer than 31 rows, they repeat from the start by modulo.
            for (std::uint8_t slot : PairSlots[actStep_ % PairSlots.size()]) lightKey(levels, slot);
            if (++actStep_ == kPairSteps) act_ = Act::Source;
            break;
        case Act::Source:
            // plant takes the column first and the row as the bit number, matching the
            // one-byte-per-column planes.
            planes.plant(kSourceCell.column, kSourceCell.row);
            act_ = Act::Spread;
            break;
        case Act::Spread:
            // The engine lights the key in this same tick.
            if (planes.isSet(kGoalCell.row, kGoalCell.column)) act_ = Act::Settle;
            break;
        case Act::Settle:
            // reset also sets the colour index back to 0, so every run of the show repeats the
            // same colours.
            if (levels.level(kGoalSlot) == 0) reset();
            break;
    }
}

}  // namespace tessera
