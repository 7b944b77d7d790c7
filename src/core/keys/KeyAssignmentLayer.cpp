/*
 * Converts between the keyboard's three-byte layer entries and key codes, and between whole layers
 * and key-entry tables. A position's key, and so its slot, comes only from its default entry,
 * through keyOfEntry and slotOfCode. encodeLayer starts from the default layer and overwrites
 * positions whose slot holds an assignment. decodeLayer does the reverse and records only
 * positions that differ from the default. Both read and write through layerEntryAt and
 * setLayerEntry, which ignore positions outside 0..125.
 */
#include "core/keys/KeyAssignmentLayer.h"

#include "core/keys/KeyCodes.h"

namespace tessera {

namespace {

// Buttons become 01 01 with a button mask and wheel steps 01 05 with a step. Any other code yields
// the all-zero entry, which layerEntryOfKey reads as "not a mouse key".
LayerEntry mouseEntryOf(KeyCode code) {
    switch (code) {
        case kMouseLeft:
            return {kEntryMouse, kMouseSubButtons, kMouseMaskLeft};
        case kMouseRight:
            return {kEntryMouse, kMouseSubButtons, kMouseMaskRight};
        case kMouseMiddle:
            return {kEntryMouse, kMouseSubButtons, kMouseMaskMiddle};
        case kWheelUp:
            return {kEntryMouse, kMouseSubWheel, kWheelStepUp};
        case kWheelDown:
            return {kEntryMouse, kMouseSubWheel, kWheelStepDown};
        default:
            return {};
    }
}

}  // namespace

// A nonzero modifier mask always wins and gives 02 01 mask before the mouse or usage lookups run.
LayerEntry layerEntryOfKey(KeyCode code) {
    if (const std::uint8_t mask = modifierMaskOfKey(code); mask != 0) {
        return {kEntryKeyboard, kKeyboardSubModifier, mask};
    }
    if (const LayerEntry mouse = mouseEntryOf(code); mouse.type != kEntryNone) return mouse;
    const HidUsageRef usage = usageOfKey(code);
    // Keys without a keyboard-page code (system keys, office and zoom functions) go as 02 02 00.
    const std::uint8_t device =
        usage.usageClass == kUsageKeyboard ? static_cast<std::uint8_t>(usage.usage) : 0;
    return {kEntryKeyboard, kKeyboardSubKey, device};
}

// Modifiers and mouse keys never produce 02 02 00, so only a key whose keyboard-page code is
// absent or 0 fails here.
bool keyCanBeSent(KeyCode code) {
    return layerEntryOfKey(code) != LayerEntry{kEntryKeyboard, kKeyboardSubKey, 0};
}

bool slotHasLayerPosition(KeySlot slot, const LayerBytes& defaultLayer) {
    // Refused up front, because slotOfCode can return kNoSlot for positions naming no key, and
    // those would otherwise match.
    if (slot == kNoSlot) return false;
    for (int position = 0; position < kLayerPositions; ++position) {
        if (slotOfCode(keyOfEntry(layerEntryAt(defaultLayer, position))) == slot) return true;
    }
    return false;
}

namespace {

// Returns the macro's 0-based position in the stream order. A number not in the list gives 0, the
// same as the first macro.
std::uint8_t macroIndexOf(std::uint32_t number, std::span<const std::uint16_t> macroNumbers) {
    // The stream holds at most 100 macros, so the index fits a byte.
    for (std::size_t i = 0; i < macroNumbers.size(); ++i) {
        if (macroNumbers[i] == number) return static_cast<std::uint8_t>(i);
    }
    return 0;
}

}  // namespace

LayerEntry layerEntryAt(const LayerBytes& layer, int position) {
    // Out-of-range positions read as 00 00 00 instead of indexing past the 378 bytes.
    if (position < 0 || position >= kLayerPositions) return {};
    // Position n occupies bytes 3n..3n+2; position 2, for example, reads bytes 6, 7 and 8.
    const auto base = static_cast<std::size_t>(3 * position);
    return {layer[base], layer[base + 1], layer[base + 2]};
}

void setLayerEntry(LayerBytes& layer, int position, LayerEntry entry) {
    // Writes outside 0..125 are dropped without any effect on the layer.
    if (position < 0 || position >= kLayerPositions) return;
    const auto base = static_cast<std::size_t>(3 * position);
    layer[base] = entry.type;
    layer[base + 1] = entry.b1;
    layer[base + 2] = entry.b2;
}

KeyCode keyOfEntry(LayerEntry entry) {
    // b1 is the low byte, so a consumer entry 03 E9 00 gives usage 0x00E9.
    const auto word = static_cast<std::uint16_t>(entry.b2 << 8 | entry.b1);
    switch (entry.type) {
        case kEntryMouse:
            if (entry.b1 == kMouseSubButtons) {
                switch (entry.b2) {
                    case kMouseMaskLeft:
                        return kMouseLeft;
                    case kMouseMaskRight:
                        return kMouseRight;
                    case kMouseMaskMiddle:
                        return kMouseMiddle;
                    default:
                        return kNoKey;
                }
            }
            if (entry.b1 == kMouseSubWheel) {
                if (entry.b2 == kWheelStepUp) return kWheelUp;
                if (entry.b2 == kWheelStepDown) return kWheelDown;
            }
            return kNoKey;
        case kEntryKeyboard:
            // Any sub-byte other than 02 is treated as a modifier mask and goes through
            // modifierCodeOfMask.
            if (entry.b1 != kKeyboardSubKey) return modifierCodeOfMask(entry.b2);
            return keyOfUsage({kUsageKeyboard, entry.b2});
        case kEntryConsumer:
            return keyOfUsage({kUsageConsumer, word});
        case kEntrySystem:
            return keyOfUsage({kUsageSystem, word});
        case kEntryGKey:
            // G keys map to codes after 0x1FF: 06 A2 01 gives 0x200 and 06 A2 12 gives 0x211. Any
            // other sub-byte gives no key.
            return entry.b1 == kGKeySub ? static_cast<KeyCode>(0x1FF + entry.b2) : kNoKey;
        default:
            return kNoKey;
    }
}

void initialiseDefaultLayer(KeyboardState& state) {
    state.setDefaultLayer(BuiltInDefaultLayer);
}

LayerBytes encodeLayer(int profile, std::span<const KeyEntry> keyTable,
                       std::span<const std::uint16_t> macroNumbers,
                       const LayerBytes& defaultLayer) {
    // Starting from a copy of the default layer means that kinds the switch leaves alone keep
    // their default entry.
    LayerBytes layer = defaultLayer;
    // A negative profile returns the default layer unchanged.
    if (profile < 0) return layer;
    for (int position = 0; position < kLayerPositions; ++position) {
        // The slot comes from the default layer's entry at this position, not from the layer being
        // built.
        const KeySlot slot = slotOfCode(keyOfEntry(layerEntryAt(defaultLayer, position)));
        if (slot == kNoSlot) continue;
        // Profile 1, slot 5 reads entry 1 × 512 + 5 = 517. Indices past the span keep the default.
        const auto index = static_cast<std::size_t>(profile) * kKeyEntriesPerBlock + slot;
        if (index >= keyTable.size()) continue;
        const KeyEntry& entry = keyTable[index];
        switch (entry.kind) {
            case KIND_DISABLED:
            case KIND_TEXT:
                // Disabled and text keys are both written as 00 00 00.
                setLayerEntry(layer, position, {});
                break;
            case KIND_KEY:
                // Values beyond 16 bits are no key code: the key is disabled like any
                // other code without a keyboard usage.
                setLayerEntry(
                    layer, position,
                    layerEntryOfKey(entry.value <= 0xFFFF ? static_cast<KeyCode>(entry.value)
                                                          : kNoKey));
                break;
            case KIND_MACRO:
                setLayerEntry(
                    layer, position,
                    {kEntryMacro, kMacroSubPlay, macroIndexOf(entry.value, macroNumbers)});
                break;
            case KIND_STOP_MACRO:
                setLayerEntry(layer, position, {kEntryMacro, kMacroSubStop, 0});
                break;
            case KIND_MEDIA:
                // An index outside the table (a damaged profile) keeps the key's default.
                if (entry.value < static_cast<std::uint32_t>(kMediaFunctions)) {
                    // The consumer usage is stored little-endian, so usage 0x01B6 becomes 03 B6
                    // 01.
                    const std::uint16_t usage = MediaFunctionTable[entry.value].usage;
                    setLayerEntry(layer, position,
                                  {kEntryConsumer, static_cast<std::uint8_t>(usage),
                                   static_cast<std::uint8_t>(usage >> 8)});
                }
                break;
            case KIND_FUNCTION:
                // Only the low byte of the value is kept, so a value of 0x105 would be written as
                // 05 05 05.
                setLayerEntry(layer, position,
                              {kEntryMacro, kMacroSubFunction,
                               static_cast<std::uint8_t>(entry.value & 0xFF)});
                break;
            default:
                // KIND_DEFAULT, KIND_PROGRAM and kinds no editor stores keep the default.
                break;
        }
    }
    return layer;
}

// Each position that differs from the default goes to the slot its default entry names. Slots with
// no differing position keep the fresh block's entry.
KeyEntryBlock decodeLayer(const LayerBytes& layer, const LayerBytes& defaultLayer) {
    KeyEntryBlock block = freshKeyEntryBlock();
    for (int position = 0; position < kLayerPositions; ++position) {
        const LayerEntry entry = layerEntryAt(layer, position);
        const LayerEntry defaultEntry = layerEntryAt(defaultLayer, position);
        if (entry == defaultEntry) continue;
        // A position whose default names no key cannot be tied to a slot, so it is skipped.
        const KeySlot slot = slotOfCode(keyOfEntry(defaultEntry));
        if (slot == kNoSlot) continue;
        KeyEntry& target = block[slot];
        // Starting at disabled means changed entries the switch does not recognise (system, G-key
        // or unknown sub-bytes) read back as disabled.
        target.kind = KIND_DISABLED;
        target.value = 0;
        switch (entry.type) {
            case kEntryMacro:
                if (entry.b1 == kMacroSubPlay) {
                    target.kind = KIND_MACRO;
                    // 05 01 00 gives macro 1, and 05 01 02 gives macro 3.
                    target.value = entry.b2 + 1u;  // macro numbers are 1-based stream positions
                } else if (entry.b1 == kMacroSubStop) {
                    target.kind = KIND_STOP_MACRO;
                } else if (entry.b1 == kMacroSubFunction) {
                    target.kind = KIND_FUNCTION;
                    target.value = entry.b2;
                }
                break;
            case kEntryConsumer: {
                // A consumer usage with no media-table index leaves the key disabled.
                const int media =
                    mediaIndexOfUsage(static_cast<std::uint16_t>(entry.b2 << 8 | entry.b1));
                if (media >= 0) {
                    target.kind = KIND_MEDIA;
                    target.value = static_cast<std::uint32_t>(media);
                }
                break;
            }
            case kEntryMouse:
                if (const KeyCode mouse = keyOfEntry(entry); mouse != kNoKey) {
                    target.kind = KIND_KEY;
                    target.value = mouse;
                }
                break;
            case kEntryKeyboard:
                // 02 01 mask and 02 02 code; a mask or code naming no key stays disabled.
                if (entry.b1 != kKeyboardSubModifier && entry.b1 != kKeyboardSubKey) break;
                if (const KeyCode key = keyOfEntry(entry); key != kNoKey) {
                    target.kind = KIND_KEY;
                    target.value = key;
                }
                break;
            default:
                break;
        }
    }
    return block;
}

}  // namespace tessera
