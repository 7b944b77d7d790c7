#pragma once
// The keyboard's firmware rules for configuration reports: the reply echoes the command and
// the request's length and offset; writes to the parameter, key-map, macro and colour areas
// are staged between CMD_BEGIN_CONFIG and CMD_END_CONFIG and committed at the end; reads
// return committed data. A frame that is never ended is never committed: the next
// CMD_BEGIN_CONFIG starts again from the committed areas, and unplugging drops it.

#include <array>
#include <cstdint>
#include <vector>

#include "vkbd/KeyboardMemory.h"

namespace tessera::vkbd {

inline constexpr std::size_t kReportBytes = 64;
inline constexpr std::size_t kPayloadBytes = 56;
using Report = std::array<std::uint8_t, kReportBytes>;

inline constexpr std::uint8_t kStatusOk = 0x00;
inline constexpr std::uint8_t kStatusBadCommand = 0xFF;  // unknown command, outside the area
inline constexpr std::uint8_t kStatusRefused = 0xFE;     // bad checksum, write outside a frame

// The 16-bit sum of bytes 3..63, carries dropped.
std::uint16_t reportChecksum(const Report& report);
// Writes the report's checksum into bytes 1 and 2 (little-endian).
void stampChecksum(Report& report);

class Firmware {
  public:
    struct Outcome {
        Report reply{};
        bool committed = false;    // a frame ended: the areas changed, save them
        bool infoChanged = false;  // the information block changed, save it
    };

    explicit Firmware(KeyboardMemory& memory) : memory_(memory) {}

    // `store` false acknowledges a framed write without storing it (a keyboard that loses a
    // write it answered).
    Outcome handle(const Report& request, bool store = true);
    static bool isFramedWrite(std::uint8_t command);
    // Drops a frame that was begun but never ended (the keyboard was pulled out).
    void abandonFrame() { inFrame_ = false; }
    bool inFrame() const { return inFrame_; }

  private:
    struct Area {
        std::uint8_t* committed;
        std::uint8_t* staged;
        std::size_t size;
    };
    // The area a command addresses; empty (size 0, null) for commands without one.
    bool areaOf(std::uint8_t command, Area& area);
    void beginFrame();
    void commitFrame();

    KeyboardMemory& memory_;
    bool inFrame_ = false;
    std::array<std::uint8_t, kParamBytes> stagedParams_{};
    std::array<std::uint8_t, kKeymapBytes> stagedKeymaps_{};
    std::vector<std::uint8_t> stagedMacro_;
    std::array<std::uint8_t, kColourBytes> stagedColours_{};
    LayerBytes defaultLayer_{};
    bool defaultLayerLoaded_ = false;
};

}  // namespace tessera::vkbd
