#pragma once
// Process-wide values that the device link, the models and the windows share.
// One instance lives for the whole run (owned by the program or the command-line tool)
// and is passed by reference; every field may be read from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tessera {

inline constexpr std::size_t kLayerBytes = 378;
using LayerBytes = std::array<std::uint8_t, kLayerBytes>;

struct AppState {
    std::atomic<int> startHidden{0};              // 1: never open the main window by itself
    std::atomic<int> colourSelectionMode{0};      // main-window key display: 0 functions, 1 colours
    std::atomic<int> activeProfileIndex{-1};      // 0..2 as last read from the keyboard, -1 unknown
    std::atomic<std::uint32_t> macroCapacity{0};  // bytes of the keyboard's macro area
    std::atomic<int> lastDeviceCount{0};
    std::atomic<int> selectedProfile{0};  // on-board profile shown and edited, 0..2

    // Guards the working profile; taken before applySnapshotLock when both are needed.
    std::recursive_mutex workingProfileLock;
    std::recursive_mutex applySnapshotLock;

    // The keyboard's default layer: starts as the built-in one, replaced at each connection.
    LayerBytes defaultLayer() const {
        std::lock_guard lock(defaultLayerMutex_);
        return defaultLayer_;
    }
    void setDefaultLayer(const LayerBytes& layer) {
        std::lock_guard lock(defaultLayerMutex_);
        defaultLayer_ = layer;
    }

  private:
    mutable std::mutex defaultLayerMutex_;
    LayerBytes defaultLayer_{};
};

}  // namespace tessera
