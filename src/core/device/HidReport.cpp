/*
 * Converts between the 64-byte configuration report and its fields. encode fills the header and
 * payload first and writes the checksum last, because the sum covers bytes 3..63 and leaves out
 * the checksum's own bytes 1..2.
 */
#include "core/device/HidReport.h"

#include <algorithm>

#include "core/platform/LittleEndian.h"

namespace tessera {

std::uint16_t HidReport::computeChecksum(const ReportBytes& bytes) {
    std::uint32_t sum = 0;
    // Example: command 6, length 2, offset 0x0010 and payload bytes 1 and 2 sum to 6+2+16+1+2 =
    // 27.
    for (std::size_t i = 3; i < kReportBytes; ++i) sum += bytes[i];
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

ReportBytes HidReport::encode() const {
    ReportBytes bytes{};
    bytes[0] = reportId;
    bytes[3] = command;
    bytes[4] = length;
    le::put16(&bytes[5], offset);
    bytes[7] = status;
    std::copy(payload.begin(), payload.end(), bytes.begin() + 8);
    le::put16(&bytes[1], computeChecksum(bytes));
    return bytes;
}

HidReport HidReport::decode(const ReportBytes& bytes) {
    HidReport report;
    report.reportId = bytes[0];
    // decode keeps the checksum as received and does not check it.
    report.checksum = le::u16(&bytes[1]);
    report.command = bytes[3];
    report.length = bytes[4];
    report.offset = le::u16(&bytes[5]);
    report.status = bytes[7];
    std::copy(bytes.begin() + 8, bytes.end(), report.payload.begin());
    return report;
}

}  // namespace tessera
