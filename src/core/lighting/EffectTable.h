#pragma once
// The effect list the keyboard offers, built from the 32 effect bytes of its information
// block: zero bytes are skipped, every other byte becomes the next list entry.

#include <vector>

#include "core/device/Commands.h"

namespace tessera {

inline constexpr std::size_t kEffectListOffset = 12;  // in the information block
inline constexpr std::size_t kEffectListBytes = 32;

class EffectTable {
  public:
    EffectTable() = default;
    explicit EffectTable(const InfoBlockBytes& info);

    // The list index of effect n, or -1 when the keyboard does not list it.
    int effectListIndex(int effect) const;
    // The effect number at list index k; 0 for an index past the last entry.
    int effectAt(int listIndex) const;
    int size() const { return static_cast<int>(effects_.size()); }
    const std::vector<int>& effects() const { return effects_; }

  private:
    std::vector<int> effects_;
};

// True when the keyboard offers the user-defined per-key effect (20).
bool supportsUserModes(const InfoBlockBytes& info);

}  // namespace tessera
