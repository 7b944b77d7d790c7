#pragma once
// What the device link has learnt about the attached keyboard, and the presence handling's
// own flags. One instance lives for the whole run (owned by the program or the command-line
// tool) and is passed by reference; every value may be read and written from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tessera {

// One key-assignment layer as the keyboard stores it: 126 three-byte entries.
inline constexpr std::size_t kLayerBytes = 378;
using LayerBytes = std::array<std::uint8_t, kLayerBytes>;
// The keyboard's information block, as read at its connection.
using ConnectionInfoBytes = std::array<std::uint8_t, 44>;

class KeyboardState {
  public:
    std::atomic<int> startHidden{0};              // 1: never open the main window by itself
    std::atomic<int> activeProfileIndex{-1};      // 0..2 as last read from the keyboard, -1 unknown
    std::atomic<std::uint32_t> macroCapacity{0};  // bytes of the keyboard's macro area
    std::atomic<int> lastDeviceCount{0};
    std::atomic<int> selectedProfile{0};  // on-board profile shown and edited, 0..2
    // The program sent the selected user mode's colour page since the keyboard's connection.
    // Until then the keyboard shows a page nobody knows; after it, a page another client
    // painted meanwhile must not be overwritten by a mere re-read.
    std::atomic<bool> colourPageSent{false};

    // The keyboard's default layer: starts as the built-in one, replaced at each connection.
    LayerBytes defaultLayer() const {
        std::lock_guard lock(defaultLayerMutex_);
        return defaultLayer_;
    }
    void setDefaultLayer(const LayerBytes& layer) {
        std::lock_guard lock(defaultLayerMutex_);
        defaultLayer_ = layer;
    }

    // The information block read at the last connection (zeros before the first), kept so
    // that what it says is answered without asking the keyboard again.
    ConnectionInfoBytes connectionInfo() const {
        std::lock_guard lock(defaultLayerMutex_);
        return connectionInfo_;
    }
    void setConnectionInfo(const ConnectionInfoBytes& info) {
        std::lock_guard lock(defaultLayerMutex_);
        connectionInfo_ = info;
    }

  private:
    mutable std::mutex defaultLayerMutex_;  // also guards connectionInfo_
    LayerBytes defaultLayer_{};
    ConnectionInfoBytes connectionInfo_{};
};

}  // namespace tessera
