#pragma once
// The keyboard's key-assignment layer: 126 three-byte entries, one per key-map position.
// Which key sits at a position is known only from the default layer (the key its default
// entry converts to). Layers are built when writing to the keyboard and parsed when its
// configuration is captured; the PC never keeps them.

#include <array>
#include <cstdint>
#include <span>

#include "core/device/KeyboardState.h"
#include "core/keys/KeyEntry.h"

namespace tessera {

inline constexpr int kLayerPositions = 126;

enum LayerEntryType : std::uint8_t {
    kEntryNone = 0x00,      // 00 00 00: key disabled
    kEntryMouse = 0x01,     // 01 01 mask (buttons) or 01 05 step (wheel)
    kEntryKeyboard = 0x02,  // 02 01 modifier mask, or 02 02 device code
    kEntryConsumer = 0x03,  // 03 usage (little-endian)
    kEntrySystem = 0x04,    // 04 usage (little-endian), found in default layers
    kEntryMacro = 0x05,     // 05 01 macro index, 05 02 00 stop, 05 05 function key
    kEntryGKey = 0x06,      // 06 A2 n: macro key Gn, found in default layers
};

inline constexpr std::uint8_t kKeyboardSubModifier = 0x01;
inline constexpr std::uint8_t kKeyboardSubKey = 0x02;
inline constexpr std::uint8_t kMacroSubPlay = 0x01;
inline constexpr std::uint8_t kMacroSubStop = 0x02;
inline constexpr std::uint8_t kMacroSubFunction = 0x05;
inline constexpr std::uint8_t kGKeySub = 0xA2;

struct LayerEntry {
    std::uint8_t type = kEntryNone;
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;
    friend bool operator==(const LayerEntry&, const LayerEntry&) = default;
};

// Position 0..125 of a layer.
LayerEntry layerEntryAt(const LayerBytes& layer, int position);
void setLayerEntry(LayerBytes& layer, int position, LayerEntry entry);

// The entry that sends a key code (a key assignment): modifiers 02 01 bit, mouse buttons
// 01 01 mask, wheel steps 01 05 step, other keys 02 02 and their keyboard-page code, or
// 02 02 00 when they have none.
LayerEntry layerEntryOfKey(KeyCode code);

// The key code an entry stands for (default entries and macro actions); 0 for none.
KeyCode keyOfEntry(LayerEntry entry);

// Whether the keyboard can send the key when another key is assigned to it: a modifier, a
// mouse function or a key with a keyboard-page code. Power, Sleep, Copy and the other keys
// without one would be written as 02 02 00, a dead key.
bool keyCanBeSent(KeyCode code);

// Whether the default layer gives the key of `slot` a position, so that an assignment to it
// reaches the keyboard at all.
bool slotHasLayerPosition(KeySlot slot, const LayerBytes& defaultLayer);

namespace detail {

struct DefaultLayerRow {
    int position;
    LayerEntry entry;
};

// Positions not listed are 00 00 00.
inline constexpr DefaultLayerRow kBuiltInDefaultRows[] = {
    {0, {0x05, 0x00, 0x00}},  {1, {0x05, 0x00, 0x00}},  {2, {0x05, 0x00, 0x00}},
    {3, {0x05, 0x00, 0x00}},  {4, {0x05, 0x00, 0x00}},  {5, {0x05, 0x00, 0x00}},
    {8, {0x02, 0x02, 0x29}},                             // Esc
    {9, {0x02, 0x02, 0x35}},                             // grave accent
    {10, {0x02, 0x02, 0x2B}},                            // Tab
    {11, {0x02, 0x02, 0x39}},                            // Caps Lock
    {12, {0x02, 0x01, 0x02}},                            // Left Shift
    {13, {0x02, 0x01, 0x01}},                            // Left Ctrl
    {16, {0x02, 0x02, 0x3A}},                            // F1
    {17, {0x02, 0x02, 0x1E}},                            // 1
    {18, {0x02, 0x02, 0x14}},                            // Q
    {19, {0x02, 0x02, 0x04}},                            // A
    {20, {0x02, 0x02, 0x1D}},                            // Z
    {21, {0x02, 0x01, 0x08}},                            // Left Win
    {24, {0x02, 0x02, 0x3B}},                            // F2
    {25, {0x02, 0x02, 0x1F}},                            // 2
    {26, {0x02, 0x02, 0x1A}},                            // W
    {27, {0x02, 0x02, 0x16}},                            // S
    {28, {0x02, 0x02, 0x1B}},                            // X
    {29, {0x02, 0x01, 0x04}},                            // Left Alt
    {32, {0x02, 0x02, 0x3C}},                            // F3
    {33, {0x02, 0x02, 0x20}},                            // 3
    {34, {0x02, 0x02, 0x08}},                            // E
    {35, {0x02, 0x02, 0x07}},                            // D
    {36, {0x02, 0x02, 0x06}},                            // C
    {37, {0x02, 0x02, 0x2C}},                            // Space
    {38, {0x02, 0x02, 0x46}},                            // Print Screen
    {40, {0x02, 0x02, 0x3D}},                            // F4
    {41, {0x02, 0x02, 0x21}},                            // 4
    {42, {0x02, 0x02, 0x15}},                            // R
    {43, {0x02, 0x02, 0x09}},                            // F
    {44, {0x02, 0x02, 0x19}},                            // V
    {45, {0x02, 0x01, 0x40}},                            // Right Alt
    {46, {0x02, 0x02, 0x47}},                            // Scroll Lock
    {48, {0x02, 0x02, 0x3E}},                            // F5
    {49, {0x02, 0x02, 0x22}},                            // 5
    {50, {0x02, 0x02, 0x17}},                            // T
    {51, {0x02, 0x02, 0x0A}},                            // G
    {52, {0x02, 0x02, 0x05}},                            // B
    {53, {0x05, 0x02, 0x02}}, {54, {0x02, 0x02, 0x2E}},  // =
    {56, {0x02, 0x02, 0x3F}},                            // F6
    {57, {0x02, 0x02, 0x23}},                            // 6
    {58, {0x02, 0x02, 0x1C}},                            // Y
    {59, {0x02, 0x02, 0x0B}},                            // H
    {60, {0x02, 0x02, 0x11}},                            // N
    {61, {0x02, 0x02, 0x65}},                            // App
    {62, {0x02, 0x02, 0x48}},                            // Pause
};

}  // namespace detail

// The default layer the program assumes until the keyboard reports its own.
inline constexpr LayerBytes BuiltInDefaultLayer = [] {
    LayerBytes layer{};
    for (const auto& row : detail::kBuiltInDefaultRows) {
        layer[3 * row.position] = row.entry.type;
        layer[3 * row.position + 1] = row.entry.b1;
        layer[3 * row.position + 2] = row.entry.b2;
    }
    return layer;
}();

// Sets the process's default layer to BuiltInDefaultLayer (at start-up).
void initialiseDefaultLayer(KeyboardState& state);

// The layer of on-board profile 0..2 from a key table (entry index = profile x 512 + slot;
// entries beyond the span count as kind 0). macroNumbers are the numbers of the profile's
// macros in macro-stream order; a kind-4 entry plays the position of its macro there.
LayerBytes encodeLayer(int profile, std::span<const KeyEntry> keyTable,
                       std::span<const std::uint16_t> macroNumbers, const LayerBytes& defaultLayer);

// The key entries a layer read from the keyboard stands for, against the default layer.
KeyEntryBlock decodeLayer(const LayerBytes& layer, const LayerBytes& defaultLayer);

}  // namespace tessera
