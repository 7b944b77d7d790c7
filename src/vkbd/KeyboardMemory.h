#pragma once
// Everything the virtual keyboard remembers: the information block and the committed
// areas. The default layer is read-only and not part of the saved state.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/device/KeyboardState.h"

namespace tessera::vkbd {

inline constexpr std::size_t kInfoBytes = 44;
inline constexpr std::size_t kRecordBytes = 42;
inline constexpr std::size_t kProfiles = 3;
inline constexpr std::size_t kParamBytes = kProfiles * kRecordBytes;
inline constexpr std::size_t kKeymapBytes = kProfiles * kLayerBytes;
inline constexpr std::size_t kColourPageBytes = 512;
inline constexpr std::size_t kColourBytes = kProfiles * kColourPageBytes;
inline constexpr std::size_t kMacroUnitBytes = 128;

struct KeyboardMemory {
    std::array<std::uint8_t, kInfoBytes> info{};
    std::array<std::uint8_t, kParamBytes> params{};
    std::array<std::uint8_t, kKeymapBytes> keymaps{};
    std::vector<std::uint8_t> macro;  // always info[11] x 128 bytes
    std::array<std::uint8_t, kColourBytes> colours{};

    // A keyboard fresh from the factory.
    static KeyboardMemory factoryDefaults();

    std::uint16_t firmware() const { return static_cast<std::uint16_t>(info[8] | info[9] << 8); }
    void setFirmware(std::uint16_t version);
    // Resizes the macro area to units x 128 bytes, keeping what fits.
    void setMacroUnits(std::uint8_t units);

    // Atomic write (temporary file + rename); false with a reason on failure.
    bool save(const std::string& path, std::string& error) const;
    // Reads a state file written by save(); false with a reason when it is missing or damaged.
    bool load(const std::string& path, std::string& error);
};

// The three default colour pages: soft gradients, one per profile.
std::array<std::uint8_t, kColourBytes> defaultColourPages();
// The record every profile starts with.
std::array<std::uint8_t, kRecordBytes> defaultLightingRecord();

}  // namespace tessera::vkbd
