/*
 * Reads the keyboard's three key layers and its macro area into a KeyboardImage, and records for
 * each area whether it was read whole. Later writes use that record to ask about areas they would
 * overwrite without having read them. readKeyboardImage fills the content block by block under one
 * locked sequence of device reads. It then reads the macro stream header and, only when that
 * header passes its checks, the whole stream. After a write the keyboard accepted, wrote() copies
 * the written blocks and the macros into the image and marks those areas whole. profileList and
 * unreadableLayerNames turn per-profile flags into the 1-based list shown to the user.
 */
#include "core/profiles/KeyboardImage.h"

#include <algorithm>
#include <vector>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyAssignmentLayer.h"

namespace tessera {

bool KeyboardImage::layersWhole() const {
    return std::all_of(layers.begin(), layers.end(),
                       [](AreaRead read) { return read == AreaRead::Whole; });
}

std::string KeyboardImage::unreadableLayerNames() const {
    // Layers that were never read (NotRead) stay false here, so only Unreadable layers are listed.
    std::array<bool, 3> unreadable{};
    for (std::size_t p = 0; p < layers.size(); ++p)
        unreadable[p] = layers[p] == AreaRead::Unreadable;
    return profileList(unreadable);
}

// For example, {true, false, true} gives "1, 3", and all false gives an empty string.
std::string profileList(const std::array<bool, 3>& profiles) {
    std::string names;
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (!profiles[p]) continue;
        if (!names.empty()) names += ", ";
        names += std::to_string(p + 1);
    }
    return names;
}

void KeyboardImage::wrote(const WorkingProfile& written, const std::array<bool, 3>& layersWritten) {
    for (std::size_t p = 0; p < layers.size(); ++p) {
        if (!layersWritten[p]) continue;
        // Block p starts at entry p × kKeyEntriesPerBlock, the layout the working profile and the
        // image share.
        const auto first = static_cast<std::ptrdiff_t>(p * kKeyEntriesPerBlock);
        std::copy(written.entries.begin() + first,
                  written.entries.begin() + first + kKeyEntriesPerBlock,
                  content.entries.begin() + first);
        // The texts are copied slot by slot so that a slot emptied in the written profile is
        // released in the image instead of keeping its old text.
        for (std::size_t i = 0; i < kKeyEntriesPerBlock; ++i) {
            const std::size_t index = p * kKeyEntriesPerBlock + i;
            if (written.slot(index).empty()) {
                content.releaseSlot(index);
            } else {
                content.setSlotText(index, written.slot(index).text());
            }
        }
        layers[p] = AreaRead::Whole;
    }
    // The macro list and its status are replaced on every call, whatever layersWritten holds, and
    // any earlier macro error or failed read result is cleared.
    content.macros = written.macros;
    macros = AreaRead::Whole;
    macroError = MacroStreamError::None;
    macroReadResult = kDeviceOk;
}

bool blockPlaysMacros(const WorkingProfile& profile, int p) {
    const auto first = profile.entries.begin() + p * kKeyEntriesPerBlock;
    return std::any_of(first, first + kKeyEntriesPerBlock,
                       [](const KeyEntry& entry) { return entry.kind == KIND_MACRO; });
}

KeyboardImage readKeyboardImage(DeviceLink& link, std::u16string_view namePrefix) {
    KeyboardImage image;
    // Starts from empty content so that an area that fails to read holds nothing.
    image.content.clear();
    // No other thread's reports between the reads: the image is one consistent state.
    const auto sequence = link.lockSequence();
    // Decoding a layer needs the keyboard's default layer, which is read once and used for all
    // three layers.
    const LayerBytes defaultLayer = link.keyboard().defaultLayer();
    bool keysPlayMacros = false;
    for (int p = 0; p < 3; ++p) {
        std::uint8_t raw[kLayerBytes];
        // A layer that fails to read is marked and skipped, and the remaining layers are still
        // read.
        if (cmdReadKeymap(link, raw, p) != kDeviceOk) {
            image.layers[p] = AreaRead::Unreadable;
            continue;
        }
        LayerBytes layer;
        std::copy(std::begin(raw), std::end(raw), layer.begin());
        const KeyEntryBlock block = decodeLayer(layer, defaultLayer);
        std::copy(block.begin(), block.end(),
                  image.content.entries.begin() + p * kKeyEntriesPerBlock);
        image.layers[p] = AreaRead::Whole;
        // Only layers read whole are counted, so a macro key in an unreadable layer cannot make a
        // blank area count as damaged.
        keysPlayMacros = keysPlayMacros || blockPlaysMacros(image.content, p);
    }

    // Marked unreadable from the start, so every early return below leaves it unreadable unless
    // Whole is set first.
    image.macros = AreaRead::Unreadable;
    std::uint8_t head[kMacroStreamHeaderBytes];
    image.macroReadResult = cmdReadMacro(link, head, sizeof head);
    // When this read fails, macroError stays None, which marks the cause as the keyboard not
    // answering.
    if (image.macroReadResult != kDeviceOk) return image;
    const std::optional<MacroStreamHeader> header = readMacroStreamHeader(head);
    if (!header->hasMagic()) {
        // A blank area holds no macros; anything else, or keys that play macros from it, is
        // a damaged stream whose macros must not be taken for "none".
        if (isBlankMacroArea(head) && !keysPlayMacros) {
            image.macros = AreaRead::Whole;
        } else {
            image.macroError = MacroStreamError::NoMagic;
        }
        return image;
    }
    // A capacity of 0 is treated as unknown, and then only the lower bound on totalSize is
    // checked.
    const std::uint32_t capacity = link.keyboard().macroCapacity.load();
    if (header->totalSize < kMacroStreamHeaderBytes ||
        (capacity > 0 && header->totalSize > capacity)) {
        image.macroError = MacroStreamError::BadTotalSize;
        return image;
    }
    // totalSize includes the header, so the stream is read again from its start at full length.
    std::vector<std::uint8_t> stream(header->totalSize);
    image.macroReadResult = cmdReadMacro(link, stream.data(), header->totalSize);
    if (image.macroReadResult != kDeviceOk) return image;
    DecodedMacroStream decoded = decodeMacroStream(stream, namePrefix);
    image.macroError = decoded.error;
    // A stream that decodes with an error leaves content.macros empty and the area marked
    // unreadable, with the error recorded.
    if (!decoded.ok()) return image;
    image.content.macros = std::move(decoded.macros);
    image.macros = AreaRead::Whole;
    return image;
}

}  // namespace tessera
