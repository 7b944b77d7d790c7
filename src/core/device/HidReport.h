#pragma once
// The 64-byte configuration report: report id 4, 16-bit checksum of bytes 3..63, command,
// payload length, 16-bit offset, status and 56 payload bytes. Replies use the same layout.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessera {

inline constexpr std::size_t kReportBytes = 64;
inline constexpr std::uint8_t kReportId = 4;
inline constexpr std::uint8_t kStatusBadRequest = 0xFF;  // unknown command, offset or length
inline constexpr std::uint8_t kStatusRejected = 0xFE;    // bad checksum or write outside a frame

using ReportBytes = std::array<std::uint8_t, kReportBytes>;

struct HidReport {
    std::uint8_t reportId = kReportId;
    std::uint16_t checksum = 0;  // as read; encode() computes it
    std::uint8_t command = 0;
    std::uint8_t length = 0;
    std::uint16_t offset = 0;
    std::uint8_t status = 0;
    std::array<std::uint8_t, 56> payload{};

    // The wire bytes with the checksum computed over bytes 3..63.
    ReportBytes encode() const;
    static HidReport decode(const ReportBytes& bytes);
    // Sum of bytes 3..63, carries beyond 16 bits dropped.
    static std::uint16_t computeChecksum(const ReportBytes& bytes);
};

}  // namespace tessera
