/*
 * Builds the keyboard's factory memory and stores it in, and restores it from, a state file laid
 * out as the magic, then the information block, parameters, key maps and colours, then the macro
 * area. The macro area's length is not fixed: it is info[11] units of 128 bytes, and setMacroUnits
 * keeps that byte and the vector's size in step. load decodes into a temporary and assigns it only
 * after every check passes, so a damaged file leaves the current memory as it was.
 */
#include "vkbd/KeyboardMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/keys/FactoryDefaultLayer.h"
#include "core/platform/FileIo.h"

namespace tessera::vkbd {
namespace {

// Leading bytes of every state file; load refuses a file whose first eight bytes differ.
constexpr char kStateMagic[8] = {'T', 'V', 'K', 'B', 'D', 'S', 'T', '1'};
// 32 units of 128 bytes, a 4096-byte macro area.
constexpr std::uint8_t kFactoryMacroUnits = 32;
// Size of everything before the macro area; save writes, and load reads, the parts in exactly this
// order.
constexpr std::size_t kStateFixedBytes =
    sizeof(kStateMagic) + kInfoBytes + kParamBytes + kKeymapBytes + kColourBytes;

// An empty macro stream: magic AA 55, total size 16, no macros, no names.
void writeEmptyMacroStream(std::vector<std::uint8_t>& area) {
    // The whole area is zeroed first, so an area shorter than 16 bytes is left all zero, with no
    // header.
    std::fill(area.begin(), area.end(), std::uint8_t{0});
    if (area.size() < 16) return;
    area[0] = 0xAA;
    area[1] = 0x55;
    area[2] = 16;
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5, which lround makes 128.
std::uint8_t channel(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

std::array<std::uint8_t, kRecordBytes> defaultLightingRecord() {
    // Effect 1, brightness 2, speed 2, direction 0, multi-colour on, white; the rest 0.
    std::array<std::uint8_t, kRecordBytes> record{};
    record[0] = 1;
    record[1] = 2;
    record[2] = 2;
    record[3] = 0;
    record[4] = 0xFF;
    record[5] = record[6] = record[7] = 0xFF;
    return record;
}

std::array<std::uint8_t, kColourBytes> defaultColourPages() {
    // Page 0 a rainbow from left to right, page 1 cyan to violet, page 2 amber to rose.
    std::array<std::uint8_t, kColourBytes> pages{};
    // 126 slots of 3 bytes fill 378 bytes of each 512-byte page; the remaining 134 bytes stay
    // zero.
    constexpr std::size_t kSlots = 126;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        // t runs from 0 at slot 0 to exactly 1 at slot 125.
        const double t = static_cast<double>(slot) / static_cast<double>(kSlots - 1);
        const double hue = t * 6.0;
        // x is the rising or falling channel within the current sixth of the hue circle.
        const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
        double r = 0, g = 0, b = 0;
        // hue ranges over 0..6, so the modulo folds 6 back to 0: the last slot (hue 6, x 0) gives
        // pure red, the same as slot 0.
        switch (static_cast<int>(hue) % 6) {
            case 0:
                r = 1, g = x;
                break;
            case 1:
                r = x, g = 1;
                break;
            case 2:
                g = 1, b = x;
                break;
            case 3:
                g = x, b = 1;
                break;
            case 4:
                r = x, b = 1;
                break;
            default:
                r = 1, b = x;
                break;
        }
        const std::uint8_t page0[3] = {channel(r), channel(g), channel(b)};
        // At t 0 this is (0, 230, 255), since 0.9 x 255 is 229.5 and rounds up; at t 1 it is (102,
        // 77, 255).
        const std::uint8_t page1[3] = {channel(0.4 * t), channel(0.9 - 0.6 * t), channel(1.0)};
        const std::uint8_t page2[3] = {channel(1.0), channel(0.65 - 0.4 * t),
                                       channel(0.1 + 0.5 * t)};
        // Slot s of page p starts at byte p x 512 + s x 3.
        std::memcpy(&pages[slot * 3], page0, 3);
        std::memcpy(&pages[kColourPageBytes + slot * 3], page1, 3);
        std::memcpy(&pages[2 * kColourPageBytes + slot * 3], page2, 3);
    }
    return pages;
}

KeyboardMemory KeyboardMemory::factoryDefaults() {
    KeyboardMemory memory;
    const char serial[8] = {'T', 'Z', '7', '4', '0', 'L', 'U', 'X'};
    // The first eight info bytes hold the serial; setFirmware then fills bytes 8 and 9.
    std::memcpy(memory.info.data(), serial, sizeof(serial));
    memory.setFirmware(0x0105);
    // Byte 10 is the active profile, the one the control command "info active" sets and status
    // reports.
    memory.info[10] = 0;
    // The effect list starts at byte 12: effects 1..18 take bytes 12..29, byte 30 gets 20, and
    // bytes 31..43 stay zero.
    std::size_t slot = 12;
    for (std::uint8_t effect = 1; effect <= 18; ++effect) memory.info[slot++] = effect;
    memory.info[slot] = 20;
    // The macro vector is still empty here, so setMacroUnits also writes the empty macro stream.
    memory.setMacroUnits(kFactoryMacroUnits);
    const auto record = defaultLightingRecord();
    // Every profile gets the same lighting record, at offsets 0, 42 and 84.
    for (std::size_t p = 0; p < kProfiles; ++p)
        std::memcpy(&memory.params[p * kRecordBytes], record.data(), kRecordBytes);
    const LayerBytes layer = factoryDefaultLayer();
    for (std::size_t p = 0; p < kProfiles; ++p)
        std::memcpy(&memory.keymaps[p * kLayerBytes], layer.data(), kLayerBytes);
    memory.colours = defaultColourPages();
    return memory;
}

void KeyboardMemory::setFirmware(std::uint16_t version) {
    // Little-endian: version 0x0105 stores 0x05 in byte 8 and 0x01 in byte 9, which is how
    // firmware() reads it back.
    info[8] = static_cast<std::uint8_t>(version & 0xFF);
    info[9] = static_cast<std::uint8_t>(version >> 8);
}

void KeyboardMemory::setMacroUnits(std::uint8_t units) {
    // Only an area that was empty gets a fresh stream header; growing a non-empty area pads it
    // with zeros and shrinking it cuts off the tail.
    const bool wasEmpty = macro.empty();
    info[11] = units;
    macro.resize(std::size_t{units} * kMacroUnitBytes, 0);
    if (wasEmpty) writeEmptyMacroStream(macro);
}

bool KeyboardMemory::save(const std::string& path, std::string& error) const {
    std::vector<std::uint8_t> bytes;
    // The reserved size equals the final size, the fixed part plus the current macro area.
    bytes.reserve(kStateFixedBytes + macro.size());
    bytes.insert(bytes.end(), kStateMagic, kStateMagic + sizeof(kStateMagic));
    bytes.insert(bytes.end(), info.begin(), info.end());
    bytes.insert(bytes.end(), params.begin(), params.end());
    bytes.insert(bytes.end(), keymaps.begin(), keymaps.end());
    bytes.insert(bytes.end(), colours.begin(), colours.end());
    bytes.insert(bytes.end(), macro.begin(), macro.end());
    const auto slash = path.rfind('/');
    // Creates the parent folders first; the slash > 0 test skips a file directly under the root,
    // which has no folder to make.
    if (slash != std::string::npos && slash > 0) makeFolders(path.substr(0, slash));
    if (!writeFileAtomically(path, bytes)) {
        error = "cannot write the state file " + path;
        return false;
    }
    return true;
}

bool KeyboardMemory::load(const std::string& path, std::string& error) {
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        error = "cannot read the state file " + path;
        return false;
    }
    // The size check comes before any memcpy so the fixed-size reads below never run past the end
    // of the file.
    if (bytes->size() < kStateFixedBytes ||
        std::memcmp(bytes->data(), kStateMagic, sizeof(kStateMagic)) != 0) {
        error = "the state file " + path + " is not a vkbd state file or is damaged";
        return false;
    }
    KeyboardMemory loaded;
    const std::uint8_t* p = bytes->data() + sizeof(kStateMagic);
    std::memcpy(loaded.info.data(), p, kInfoBytes);
    p += kInfoBytes;
    std::memcpy(loaded.params.data(), p, kParamBytes);
    p += kParamBytes;
    std::memcpy(loaded.keymaps.data(), p, kKeymapBytes);
    p += kKeymapBytes;
    std::memcpy(loaded.colours.data(), p, kColourBytes);
    p += kColourBytes;
    // The macro length comes from the loaded info byte 11, not from the current memory: with 32
    // units the file must be exactly the fixed part plus 4096 bytes.
    const std::size_t macroBytes = std::size_t{loaded.info[11]} * kMacroUnitBytes;
    if (bytes->size() != kStateFixedBytes + macroBytes) {
        error = "the state file " + path + " is damaged (its macro area has the wrong size)";
        return false;
    }
    // Only reached after every check, so a failed load never changes *this.
    loaded.macro.assign(p, p + macroBytes);
    *this = std::move(loaded);
    return true;
}

}  // namespace tessera::vkbd
