/*
 * Emulates the keyboard's configuration protocol on 64-byte reports. handle checks a request's
 * checksum, picks the memory area its command addresses and replies with the echoed header plus a
 * status. Writes to parameters, keymaps, macros and colours are framed. A begin copies committed
 * memory into staged copies, writes change only those copies, and an end copies them back. Reads
 * see committed memory, so a frame's writes stay invisible until its end. Info writes bypass the
 * frame and change only the active profile byte.
 */
#include "vkbd/Firmware.h"

#include <algorithm>
#include <cstring>

#include "core/keys/FactoryDefaultLayer.h"

namespace tessera::vkbd {
namespace {

enum : std::uint8_t {
    kBeginConfig = 1,
    kEndConfig = 2,
    kReadInfo = 3,
    kWriteInfo = 4,
    kReadParam = 5,
    kWriteParam = 6,
    kReadKeymap = 7,
    kWriteKeymap = 8,
    kReadMacro = 9,
    kWriteMacro = 10,
    kReadDefaultKeymap = 15,
    kWriteColours = 17,
};

bool isRead(std::uint8_t command) {
    return command == kReadInfo || command == kReadParam || command == kReadKeymap ||
           command == kReadMacro || command == kReadDefaultKeymap;
}

}  // namespace

std::uint16_t reportChecksum(const Report& report) {
    std::uint32_t sum = 0;
    // Sums bytes 3 to 63 and keeps the low 16 bits. stampChecksum stores them little-endian in
    // bytes 1 and 2, outside the summed range.
    for (std::size_t i = 3; i < kReportBytes; ++i) sum += report[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void stampChecksum(Report& report) {
    const std::uint16_t sum = reportChecksum(report);
    report[1] = static_cast<std::uint8_t>(sum & 0xFF);
    report[2] = static_cast<std::uint8_t>(sum >> 8);
}

bool Firmware::areaOf(std::uint8_t command, Area& area) {
    switch (command) {
        case kReadInfo:
        case kWriteInfo:
            // Info and the default keymap have no staged copy, and handle never writes to either
            // through the staged pointer.
            area = {memory_.info.data(), nullptr, memory_.info.size()};
            return true;
        case kReadParam:
        case kWriteParam:
            area = {memory_.params.data(), stagedParams_.data(), kParamBytes};
            return true;
        case kReadKeymap:
        case kWriteKeymap:
            area = {memory_.keymaps.data(), stagedKeymaps_.data(), kKeymapBytes};
            return true;
        case kReadMacro:
        case kWriteMacro:
            // If the macro area's size no longer matches the staged copy, the copy is reset from
            // committed memory so that writes stay in bounds.
            if (stagedMacro_.size() != memory_.macro.size()) stagedMacro_ = memory_.macro;
            area = {memory_.macro.data(), stagedMacro_.data(), memory_.macro.size()};
            return true;
        case kReadDefaultKeymap:
            if (!defaultLayerLoaded_) {
                // The factory layer is fetched once, on the first read of the default keymap.
                defaultLayer_ = factoryDefaultLayer();
                defaultLayerLoaded_ = true;
            }
            area = {defaultLayer_.data(), nullptr, defaultLayer_.size()};
            return true;
        case kWriteColours:
            area = {memory_.colours.data(), stagedColours_.data(), kColourBytes};
            return true;
        default:
            return false;
    }
}

bool Firmware::isFramedWrite(std::uint8_t command) {
    return command == kWriteParam || command == kWriteKeymap || command == kWriteMacro ||
           command == kWriteColours;
}

void Firmware::beginFrame() {
    inFrame_ = true;
    stagedParams_ = memory_.params;
    stagedKeymaps_ = memory_.keymaps;
    stagedMacro_ = memory_.macro;
    stagedColours_ = memory_.colours;
}

void Firmware::commitFrame() {
    inFrame_ = false;
    memory_.params = stagedParams_;
    memory_.keymaps = stagedKeymaps_;
    // A macro copy staged at a size other than the committed area's is dropped rather than
    // committed.
    if (stagedMacro_.size() == memory_.macro.size()) memory_.macro = stagedMacro_;
    memory_.colours = stagedColours_;
}

Firmware::Outcome Firmware::handle(const Report& request, bool store) {
    Outcome outcome;
    Report& reply = outcome.reply;
    const std::uint8_t command = request[3];
    const std::uint8_t length = request[4];
    // The offset is bytes 5 and 6, little-endian, so it ranges from 0 to 65535.
    const std::size_t offset = static_cast<std::size_t>(request[5] | request[6] << 8);
    reply[0] = 4;
    reply[3] = command;
    reply[4] = length;
    reply[5] = request[5];
    reply[6] = request[6];

    auto finish = [&](std::uint8_t status) {
        reply[7] = status;
        stampChecksum(reply);
        return outcome;
    };

    const std::uint16_t sum = reportChecksum(request);
    // The checksum is checked first, so even a begin or end with a bad sum is refused and changes
    // no state.
    if (request[1] != (sum & 0xFF) || request[2] != (sum >> 8)) return finish(kStatusRefused);

    if (command == kBeginConfig) {
        beginFrame();
        return finish(kStatusOk);
    }
    if (command == kEndConfig) {
        // An end without a begin (a resent end whose first reply was lost) changes nothing.
        if (inFrame_) {
            commitFrame();
            outcome.committed = true;
        }
        return finish(kStatusOk);
    }

    Area area{};
    if (!areaOf(command, area)) return finish(kStatusBadCommand);
    // Framed writes outside a begin/end pair are refused. Info writes are not framed and pass
    // here.
    if (isFramedWrite(command) && !inFrame_) return finish(kStatusRefused);
    if (length > kPayloadBytes) return finish(kStatusBadCommand);

    if (isRead(command)) {
        // The program reads whole 56-byte windows near the end of an area (the last lighting
        // record); bytes past the end read as zero, but the start must lie inside.
        if (offset >= area.size) return finish(kStatusBadCommand);
        // Example: with an area size of 100, offset 80 and length 56, 20 bytes are copied.
        const std::size_t count = std::min<std::size_t>(length, area.size - offset);
        std::memcpy(&reply[8], area.committed + offset, count);
        return finish(kStatusOk);
    }

    if (offset + length > area.size) return finish(kStatusBadCommand);
    if (command == kWriteInfo) {
        // Only the active profile is the program's to change; it takes effect at once.
        if (offset <= 10 && offset + length > 10) {
            const std::uint8_t profile = request[8 + 10 - offset];
            if (profile >= kProfiles) return finish(kStatusBadCommand);
            outcome.infoChanged = memory_.info[10] != profile;
            memory_.info[10] = profile;
        }
        return finish(kStatusOk);
    }
    // With store false, the write is checked and answered as accepted, but nothing is staged.
    if (store) std::memcpy(area.staged + offset, &request[8], length);
    return finish(kStatusOk);
}

}  // namespace tessera::vkbd
