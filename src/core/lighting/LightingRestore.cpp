/*
 * Assembles the default-button sequence from a panel model built on the block's current state.
 * When the block supports user modes, the user-mode reset for the profile is inserted between the
 * effect write and the default record.
 */
#include "core/lighting/LightingRestore.h"

#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"

namespace tessera {

std::vector<LightingTransaction> restoreLightingDefaults(LightingBlock& block,
                                                         KeyColourModel& colours, int profile) {
    LightingPanelModel::DefaultRestore restore =
        LightingPanelModel(block.state()).restoreDefaults();
    std::vector<LightingTransaction> sequence{std::move(restore.effect)};
    // Without user-mode support the sequence holds just two transactions, the effect write and the
    // record.
    if (block.supportsUserModes()) sequence.push_back(colours.restoreDefaultUserModes(profile));
    sequence.push_back(std::move(restore.record));
    return sequence;
}

}  // namespace tessera
