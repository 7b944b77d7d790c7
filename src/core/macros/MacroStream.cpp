/*
 * Packs a macro list into the compact stream format and unpacks it again. A stream holds a header
 * (magic, total size, count, names flag), a table of 16-bit offsets with one per macro, and then
 * one block per macro in list order. Each block has a header, 4-byte actions and an optional
 * UTF-16 name. Encoding sizes the stream with streamSizes first and refuses anything above
 * kMaxMacroStreamBytes. Decoding checks the header, every offset and every block's bounds before
 * it reads, and numbers macros by position. Keys travel as layer entries: streamEntryOfKey going
 * out, keyOfEntry coming back.
 */
#include "core/macros/MacroStream.h"

#include <algorithm>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyCodes.h"
#include "core/macros/MacroList.h"
#include "core/platform/LittleEndian.h"

namespace tessera {

namespace {

// A block header is the 16-bit action count, then one byte of cycles and one byte of name length.
constexpr std::size_t kBlockHeaderBytes = 4;
constexpr std::size_t kStreamActionBytes = 4;
constexpr std::uint16_t kPressBit = 0x8000;
// In an action word, bits 0..11 hold the delay in 10 ms units (at most 4095, that is 40950 ms, so
// 40000 fits as 4000), bits 12..14 hold the entry type, and bit 15 is set for a press.
constexpr std::uint16_t kDelayMask = 0x0FFF;

std::size_t actionCountOf(const MacroRecord& macro) {
    return std::min(macro.actions.size(), kMaxMacroActions);
}

std::size_t nameLengthOf(const MacroRecord& macro) {
    return std::min(macro.name.size(), kMaxMacroNameChars);
}

// The entry type and two bytes an action's key travels as.
LayerEntry streamEntryOfKey(KeyCode key) {
    // The 16-bit usage is split into low and high bytes; keyboard usages use only the low byte.
    const HidUsageRef ref = usageOfKey(key);
    const auto low = static_cast<std::uint8_t>(ref.usage);
    const auto high = static_cast<std::uint8_t>(ref.usage >> 8);
    switch (ref.usageClass) {
        case kUsageKeyboard:
            // A modifier travels as its mask bit under the modifier sub-type, not as a usage.
            if (const std::uint8_t bit = modifierMaskOfKey(key); bit != 0) {
                return {kEntryKeyboard, kKeyboardSubModifier, bit};
            }
            // Media keys travel as their device codes 0xC0..0xDF here.
            return {kEntryKeyboard, kKeyboardSubKey, low};
        case kUsageSystem:
            return {kEntrySystem, low, high};
        case kUsageMouse:
            switch (ref.usage) {
                case 0xF1:
                    return {kEntryMouse, kMouseSubButtons, kMouseMaskLeft};
                case 0xF2:
                    return {kEntryMouse, kMouseSubButtons, kMouseMaskRight};
                case 0xF3:
                    return {kEntryMouse, kMouseSubButtons, kMouseMaskMiddle};
                case 0xF4:
                    return {kEntryMouse, kMouseSubWheel, kWheelStepUp};
                case 0xF5:
                    return {kEntryMouse, kMouseSubWheel, kWheelStepDown};
                default:
                    // Unlisted mouse usages, like unknown classes below, give a value-initialised
                    // LayerEntry.
                    return {};
            }
        case kUsageConsumer:
            return {kEntryConsumer, low, high};
        default:
            return {};
    }
}

}  // namespace

MacroStreamSizes streamSizes(std::span<const MacroRecord> macros) {
    MacroStreamSizes sizes;
    // Example: two macros with 3 and 0 actions and names of 5 and 0 characters give header + 4 +
    // (4 + 12) + 4 bytes without names, and 10 bytes more with them.
    sizes.withoutNames = kMacroStreamHeaderBytes + 2 * macros.size();
    std::size_t nameBytes = 0;
    for (const MacroRecord& macro : macros) {
        sizes.withoutNames += kBlockHeaderBytes + kStreamActionBytes * actionCountOf(macro);
        nameBytes += 2 * nameLengthOf(macro);
    }
    sizes.withNames = sizes.withoutNames + nameBytes;
    return sizes;
}

std::optional<std::vector<std::uint8_t>> encodeMacroStream(std::span<const MacroRecord> macros,
                                                           bool includeNames) {
    const MacroStreamSizes sizes = streamSizes(macros);
    const std::size_t total = includeNames ? sizes.withNames : sizes.withoutNames;
    if (total > kMaxMacroStreamBytes) return std::nullopt;

    std::vector<std::uint8_t> stream(total, 0);
    le::put16(&stream[0], kMacroStreamMagic);
    // The total and every offset below are written as 16-bit values.
    le::put16(&stream[2], static_cast<std::uint16_t>(total));
    le::put16(&stream[4], static_cast<std::uint16_t>(macros.size()));
    le::put16(&stream[6], includeNames ? 1 : 0);

    std::size_t offset = kMacroStreamHeaderBytes + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const MacroRecord& macro = macros[i];
        const std::size_t actionCount = actionCountOf(macro);
        const std::size_t nameLength = includeNames ? nameLengthOf(macro) : 0;
        le::put16(&stream[kMacroStreamHeaderBytes + 2 * i], static_cast<std::uint16_t>(offset));
        std::uint8_t* block = &stream[offset];
        le::put16(block, static_cast<std::uint16_t>(actionCount));
        block[2] = macro.cycles;
        // nameLengthOf caps the length at 249, so it fits the single byte.
        block[3] = static_cast<std::uint8_t>(nameLength);
        std::uint8_t* out = block + kBlockHeaderBytes;
        for (std::size_t k = 0; k < actionCount; ++k, out += kStreamActionBytes) {
            const MacroAction& action = macro.actions[k];
            const LayerEntry entry = streamEntryOfKey(action.key);
            // The division truncates: 1234 ms is stored as 123 and read back as 1230.
            auto word = static_cast<std::uint16_t>(((action.delay / 10) & kDelayMask) |
                                                   ((entry.type & 7u) << 12));
            // Any isRelease value other than 1 is written as a press.
            if (action.isRelease != 1) word |= kPressBit;
            le::put16(out, word);
            out[2] = entry.b1;
            out[3] = entry.b2;
        }
        for (std::size_t k = 0; k < nameLength; ++k, out += 2) le::put16(out, macro.name[k]);
        // The same block size as in streamSizes, so the last block ends exactly at the total.
        offset += kBlockHeaderBytes + kStreamActionBytes * actionCount + 2 * nameLength;
    }
    return stream;
}

std::optional<MacroStreamHeader> readMacroStreamHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMacroStreamHeaderBytes) return std::nullopt;
    return MacroStreamHeader{le::u16(&bytes[0]), le::u16(&bytes[2]), le::u16(&bytes[4]),
                             le::u16(&bytes[6])};
}

// A header of all 0x00 or all 0xFF bytes counts as blank; a span shorter than a header is not
// blank.
bool isBlankMacroArea(std::span<const std::uint8_t> header) {
    if (header.size() < kMacroStreamHeaderBytes) return false;
    const auto head = header.first(kMacroStreamHeaderBytes);
    const auto all = [&](std::uint8_t value) {
        return std::all_of(head.begin(), head.end(),
                           [value](std::uint8_t b) { return b == value; });
    };
    return all(0x00) || all(0xFF);
}

DecodedMacroStream decodeMacroStream(std::span<const std::uint8_t> stream,
                                     std::u16string_view namePrefix) {
    auto failure = [](MacroStreamError error) { return DecodedMacroStream{error, {}}; };
    const std::optional<MacroStreamHeader> header = readMacroStreamHeader(stream);
    if (!header) return failure(MacroStreamError::TooShort);
    if (!header->hasMagic()) return failure(MacroStreamError::NoMagic);
    // The checks run in this order, so a short stream reports TooShort before any count problem.
    if (header->totalSize > stream.size()) return failure(MacroStreamError::TooShort);
    if (header->count > kMaxMacros) return failure(MacroStreamError::TooManyMacros);
    const std::size_t tableEnd = kMacroStreamHeaderBytes + 2 * std::size_t{header->count};
    // The offset table must lie inside the declared size before any offset is read from it.
    if (header->totalSize < tableEnd) return failure(MacroStreamError::BadTotalSize);
    // Later reads stay within the declared size, so bytes past it are ignored.
    const std::span<const std::uint8_t> bytes = stream.first(header->totalSize);

    DecodedMacroStream result;
    result.macros.reserve(header->count);
    for (std::size_t i = 0; i < header->count; ++i) {
        const std::size_t offset = le::u16(&bytes[kMacroStreamHeaderBytes + 2 * i]);
        // An offset inside the table, or too near the end to hold a block header, is rejected
        // before the header is read.
        if (offset < tableEnd || offset + kBlockHeaderBytes > bytes.size()) {
            return failure(MacroStreamError::OffsetOutOfRange);
        }
        const std::uint8_t* block = &bytes[offset];
        const std::size_t actionCount = le::u16(block);
        const std::size_t nameLength = block[3];
        if (actionCount > kMaxMacroActions) return failure(MacroStreamError::TooManyActions);
        // Example: offset 20, 3 actions and a 5-character name give 20 + 4 + 12 + 10 = 46.
        const std::size_t blockEnd =
            offset + kBlockHeaderBytes + kStreamActionBytes * actionCount + 2 * nameLength;
        if (blockEnd > bytes.size()) return failure(MacroStreamError::BlockOutOfRange);
        // Blocks are packed in list order: one that runs into the next is damaged, even
        // when it stays inside the stream.
        if (i + 1 < header->count &&
            blockEnd > le::u16(&bytes[kMacroStreamHeaderBytes + 2 * (i + 1)])) {
            return failure(MacroStreamError::BlockOutOfRange);
        }

        MacroRecord& macro = result.macros.emplace_back();
        macro.cycles = block[2];
        // The stream carries no numbers, so each macro is numbered 1-based by its position.
        macro.number = static_cast<std::uint16_t>(i + 1);
        macro.actions.resize(actionCount);
        const std::uint8_t* in = block + kBlockHeaderBytes;
        for (std::size_t k = 0; k < actionCount; ++k, in += kStreamActionBytes) {
            const std::uint16_t word = le::u16(in);
            const LayerEntry entry{static_cast<std::uint8_t>((word >> 12) & 7u), in[2], in[3]};
            // A clear press bit decodes as a release (1), which mirrors the encoder.
            macro.actions[k] = MacroAction{(word & kDelayMask) * 10u, keyOfEntry(entry),
                                           static_cast<std::uint16_t>((word & kPressBit) ? 0 : 1)};
        }
        if (nameLength > 0) {
            // The length byte can reach 255, but only 249 characters are kept.
            const std::size_t kept = std::min(nameLength, kMaxMacroNameChars);
            for (std::size_t k = 0; k < kept; ++k, in += 2) {
                macro.name.push_back(static_cast<char16_t>(le::u16(in)));
            }
        } else {
            // A block without a name gets the prefix plus its position, as a new macro would.
            macro.name = numberedMacroName(namePrefix, static_cast<int>(i + 1));
        }
    }
    return result;
}

// Gives a readable text for each error: "valid" for None, and a fallback for values outside the
// enum.
std::string_view describeMacroStreamError(MacroStreamError error) {
    switch (error) {
        case MacroStreamError::None:
            return "valid";
        case MacroStreamError::TooShort:
            return "the macro stream is shorter than it declares";
        case MacroStreamError::NoMagic:
            return "the macro area holds no macro stream";
        case MacroStreamError::TooManyMacros:
            return "the macro stream holds more than 100 macros";
        case MacroStreamError::BadTotalSize:
            return "the macro stream's size is smaller than its offset table";
        case MacroStreamError::OffsetOutOfRange:
            return "a macro's offset points outside the macro stream";
        case MacroStreamError::BlockOutOfRange:
            return "a macro's actions or name run past the end of the macro stream";
        case MacroStreamError::TooManyActions:
            return "a macro has more than 2000 actions";
    }
    return "unknown macro stream error";
}

}  // namespace tessera
