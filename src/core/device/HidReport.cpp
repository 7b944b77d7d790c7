#include "core/device/HidReport.h"

#include <algorithm>

namespace tessera {

std::uint16_t HidReport::computeChecksum(const ReportBytes& bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 3; i < kReportBytes; ++i) sum += bytes[i];
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

ReportBytes HidReport::encode() const {
    ReportBytes bytes{};
    bytes[0] = reportId;
    bytes[3] = command;
    bytes[4] = length;
    bytes[5] = static_cast<std::uint8_t>(offset & 0xFFu);
    bytes[6] = static_cast<std::uint8_t>(offset >> 8);
    bytes[7] = status;
    std::copy(payload.begin(), payload.end(), bytes.begin() + 8);
    const std::uint16_t sum = computeChecksum(bytes);
    bytes[1] = static_cast<std::uint8_t>(sum & 0xFFu);
    bytes[2] = static_cast<std::uint8_t>(sum >> 8);
    return bytes;
}

HidReport HidReport::decode(const ReportBytes& bytes) {
    HidReport report;
    report.reportId = bytes[0];
    report.checksum = static_cast<std::uint16_t>(bytes[1] | (bytes[2] << 8));
    report.command = bytes[3];
    report.length = bytes[4];
    report.offset = static_cast<std::uint16_t>(bytes[5] | (bytes[6] << 8));
    report.status = bytes[7];
    std::copy(bytes.begin() + 8, bytes.end(), report.payload.begin());
    return report;
}

}  // namespace tessera
