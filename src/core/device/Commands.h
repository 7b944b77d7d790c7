#pragma once
// The keyboard's command set. Each function builds its reports, runs them through
// DeviceLink::sendAndWait one by one and maps the reply status. Every function returns
// kDeviceOk (1) or the first failing result (see DeviceResult.h). None shows a message.
//
// Framed writes (parameter, colour, key-map and macro areas) go between cmdBeginConfig and
// cmdEndConfig; hold DeviceLink::lockSequence() for the whole frame so that another
// thread's reports never interleave with it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessera {

class DeviceLink;

inline constexpr std::size_t kInfoBlockBytes = 44;
inline constexpr std::size_t kReportPayloadBytes = 56;
using InfoBlockBytes = std::array<std::uint8_t, kInfoBlockBytes>;

enum class Command : std::uint8_t {
    BeginConfig = 1,
    EndConfig = 2,
    ReadInfo = 3,
    WriteInfo = 4,
    ReadParam = 5,
    WriteParam = 6,
    ReadKeymap = 7,
    WriteKeymap = 8,
    ReadMacro = 9,
    WriteMacro = 10,
    ReadDefaultKeymap = 15,
    WriteColors = 17,
};

int cmdBeginConfig(DeviceLink& link);
// Waits 10 ms, then sends the end of the frame; the keyboard commits the frame then.
int cmdEndConfig(DeviceLink& link);
int cmdReadInfo(DeviceLink& link, InfoBlockBytes& out);
int cmdWriteInfo(DeviceLink& link, const InfoBlockBytes& block);
// Copies all 56 reply payload bytes whatever the length asked for.
int cmdReadParam(DeviceLink& link, std::array<std::uint8_t, kReportPayloadBytes>& out,
                 std::uint8_t length, std::uint16_t offset);
// length 1..56; anything else is refused with kDeviceRefused and nothing is sent.
int cmdWriteParam(DeviceLink& link, const std::uint8_t* data, std::uint8_t length,
                  std::uint16_t offset);
// Layers 0..2 move in seven chunks (6 x 56 + 42) at layer x 378 + 0, 56, ..., 336.
int cmdReadKeymap(DeviceLink& link, std::uint8_t (&out)[378], int layer);
int cmdWriteKeymap(DeviceLink& link, const std::uint8_t (&layerBytes)[378], int layer);
// Chunks of at most 56 bytes from offset 0; a count of 0 sends nothing and succeeds.
int cmdReadMacro(DeviceLink& link, std::uint8_t* out, std::uint32_t count);
int cmdWriteMacro(DeviceLink& link, const std::uint8_t* stream, std::uint32_t count);
int cmdReadDefaultKeymap(DeviceLink& link, std::uint8_t (&out)[378]);
// Offset = the selected profile (KeyboardState::selectedProfile at the moment of the call)
// x 512 + keySlot x 3; length 1..56.
int cmdWriteColors(DeviceLink& link, const std::uint8_t* data, std::uint8_t length, int keySlot);

}  // namespace tessera
