/*
 * Implements the keyboard's commands over a DeviceLink, each as one or more fixed-size reports.
 * transact builds a HidReport, sends it and waits for the reply. It turns the link's error or the
 * reply's status byte into a result code and copies out the reply payload. readChunks and
 * writeChunks run a chunk plan while holding the object from lockSequence and stop at the first
 * failure. The cmd functions check their arguments first and return kDeviceRefused or
 * kDeviceBadLayer before any report is sent.
 */
#include "core/device/Commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/device/ChunkPlan.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/HidReport.h"

namespace tessera {

namespace {

// Each profile has one 512-byte page, so page p starts at p × 512 and profile 2 starts at 1024.
constexpr std::size_t kColourPageBytes = 512;
// Offsets are 16 bits: a macro transfer cannot reach beyond 64 KiB.
constexpr std::uint32_t kMaxMacroBytes = 0x10000;

// One report: build, send, map the reply's status; the reply's payload goes to replyPayload.
int transact(DeviceLink& link, Command command, std::uint8_t length, std::uint16_t offset,
             const std::uint8_t* payload,
             std::array<std::uint8_t, kReportPayloadBytes>* replyPayload) {
    HidReport request;
    request.command = static_cast<std::uint8_t>(command);
    request.length = length;
    request.offset = offset;
    // Only length bytes of the payload are copied in; the rest of the report payload is left as
    // constructed.
    if (payload) std::copy(payload, payload + length, request.payload.begin());
    const ReportBytes bytes = request.encode();

    ReportBytes reply{};
    std::uint32_t received = 0;
    const int result = link.sendAndWait(bytes.data(), bytes.size(), reply.data(),
                                        static_cast<std::uint32_t>(reply.size()), &received);
    // A link failure is returned as it is, before the reply is examined.
    if (result != kDeviceOk) return result;
    // Byte 7 of the reply holds the status. The payload starts at byte 8 and is copied out only on
    // success.
    if (reply[7] == kStatusBadRequest) return kDeviceStatusFF;
    if (reply[7] == kStatusRejected) return kDeviceStatusFE;
    if (replyPayload) std::copy(reply.begin() + 8, reply.end(), replyPayload->begin());
    return kDeviceOk;
}

// A transfer of several reports under one sequence lock; the first failure ends it.
int readChunks(DeviceLink& link, Command command, const std::vector<Chunk>& chunks,
               std::uint8_t* out) {
    // The sequence object stays in scope until return, so it spans every report, early failures
    // included.
    auto sequence = link.lockSequence();
    std::array<std::uint8_t, kReportPayloadBytes> data{};
    for (const Chunk& chunk : chunks) {
        const int result = transact(link, command, chunk.length, chunk.offset, nullptr, &data);
        if (result != kDeviceOk) return result;
        // Only chunk.length bytes of each reply go into out at chunk.start. After a failure, out
        // holds the chunks read so far.
        std::copy_n(data.begin(), chunk.length, out + chunk.start);
    }
    return kDeviceOk;
}

int writeChunks(DeviceLink& link, Command command, const std::vector<Chunk>& chunks,
                const std::uint8_t* source) {
    auto sequence = link.lockSequence();
    for (const Chunk& chunk : chunks) {
        const int result =
            transact(link, command, chunk.length, chunk.offset, source + chunk.start, nullptr);
        if (result != kDeviceOk) return result;
    }
    return kDeviceOk;
}

int readLayer(DeviceLink& link, Command command, std::uint8_t (&out)[kLayerBytes], int layer) {
    // Only layers 0 to 2 are accepted; anything else is refused before a report is sent.
    if (layer < 0 || layer > 2) return kDeviceBadLayer;
    return readChunks(link, command, layerChunks(layer), out);
}

}  // namespace

int cmdBeginConfig(DeviceLink& link) {
    return transact(link, Command::BeginConfig, 0, 0, nullptr, nullptr);
}

int cmdEndConfig(DeviceLink& link) {
    // The sequence is taken before the pause and kept through the EndConfig report.
    auto sequence = link.lockSequence();
    // The keyboard needs a moment after the last transfer before it commits the frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return transact(link, Command::EndConfig, 0, 0, nullptr, nullptr);
}

int cmdReadInfo(DeviceLink& link, InfoBlockBytes& out) {
    std::array<std::uint8_t, kReportPayloadBytes> data{};
    // The length field asks for kInfoBlockBytes, and only that many reply bytes reach out; out is
    // left untouched on failure.
    const int result = transact(link, Command::ReadInfo, kInfoBlockBytes, 0, nullptr, &data);
    if (result == kDeviceOk) std::copy_n(data.begin(), kInfoBlockBytes, out.begin());
    return result;
}

int cmdWriteInfo(DeviceLink& link, const InfoBlockBytes& block) {
    return transact(link, Command::WriteInfo, kInfoBlockBytes, 0, block.data(), nullptr);
}

int cmdReadParam(DeviceLink& link, std::array<std::uint8_t, kReportPayloadBytes>& out,
                 std::uint8_t length, std::uint16_t offset) {
    // A read may ask for zero bytes, but a write may not.
    if (length > kReportPayloadBytes) return kDeviceRefused;
    return transact(link, Command::ReadParam, length, offset, nullptr, &out);
}

int cmdWriteParam(DeviceLink& link, const std::uint8_t* data, std::uint8_t length,
                  std::uint16_t offset) {
    if (!data || length == 0 || length > kReportPayloadBytes) return kDeviceRefused;
    return transact(link, Command::WriteParam, length, offset, data, nullptr);
}

int cmdReadKeymap(DeviceLink& link, std::uint8_t (&out)[378], int layer) {
    return readLayer(link, Command::ReadKeymap, out, layer);
}

int cmdWriteKeymap(DeviceLink& link, const std::uint8_t (&layerBytes)[378], int layer) {
    if (layer < 0 || layer > 2) return kDeviceBadLayer;
    return writeChunks(link, Command::WriteKeymap, layerChunks(layer), layerBytes);
}

int cmdReadMacro(DeviceLink& link, std::uint8_t* out, std::uint32_t count) {
    // A zero count succeeds without using the link, even with a null buffer.
    if (count == 0) return kDeviceOk;
    // At the limit of 0x10000, the last chunk starts at 1170 × 56 = 65520 with 16 bytes, so every
    // offset still fits in 16 bits.
    if (!out || count > kMaxMacroBytes) return kDeviceRefused;
    return readChunks(link, Command::ReadMacro, macroChunks(count), out);
}

int cmdWriteMacro(DeviceLink& link, const std::uint8_t* stream, std::uint32_t count) {
    if (count == 0) return kDeviceOk;
    if (!stream || count > kMaxMacroBytes) return kDeviceRefused;
    return writeChunks(link, Command::WriteMacro, macroChunks(count), stream);
}

int cmdReadDefaultKeymap(DeviceLink& link, std::uint8_t (&out)[378]) {
    // The default layer is addressed like layer 0.
    return readLayer(link, Command::ReadDefaultKeymap, out, 0);
}

int cmdWriteColors(DeviceLink& link, const std::uint8_t* data, std::uint8_t length, int keySlot) {
    if (!data || length == 0 || length > kReportPayloadBytes) return kDeviceRefused;
    // The selected profile is loaded once, so the range checks and the offset both use the same
    // value.
    const int page = link.keyboard().selectedProfile.load();
    // Refused rather than spilling into the next profile's page.
    if (page < 0 || page > 2 || keySlot < 0 ||
        static_cast<std::size_t>(keySlot) * 3 + length > kColourPageBytes) {
        return kDeviceRefused;
    }
    const auto offset = static_cast<std::uint16_t>(
        static_cast<std::size_t>(page) * kColourPageBytes + static_cast<std::size_t>(keySlot) * 3);
    return transact(link, Command::WriteColors, length, offset, data, nullptr);
}

}  // namespace tessera
