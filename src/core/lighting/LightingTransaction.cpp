/*
 * Collects area writes through chained param and colours calls, then plays them to the keyboard
 * inside one begin/end configuration frame. Parameter positions stay record-relative until send or
 * verify, which turn them into image offsets using the profile selected at that moment. verify
 * reads the selected profile's record back and compares only parameter bytes.
 */
#include "core/lighting/LightingTransaction.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/LightingRecord.h"

namespace tessera {

LightingTransaction& LightingTransaction::param(int fieldOffset,
                                                std::initializer_list<std::uint8_t> bytes) {
    // Forwards to the vector overload so both overloads build the same AreaWrite.
    return param(fieldOffset, std::vector<std::uint8_t>(bytes));
}

LightingTransaction& LightingTransaction::param(int fieldOffset, std::vector<std::uint8_t> bytes) {
    writes_.push_back({AreaWrite::Area::Parameters, fieldOffset, std::move(bytes)});
    return *this;
}

LightingTransaction& LightingTransaction::colours(int keySlot, std::vector<std::uint8_t> bytes) {
    writes_.push_back({AreaWrite::Area::Colours, keySlot, std::move(bytes)});
    return *this;
}

int LightingTransaction::send(DeviceLink& link) const {
    if (writes_.empty()) return kDeviceOk;
    link.beforeWrite(DeviceLink::WriteArea::Lighting);
    // The sequence lock is held until return, and the profile is read after taking it, so every
    // write in the frame targets one profile.
    auto sequence = link.lockSequence();
    const int profile = link.keyboard().selectedProfile.load();
    int result = cmdBeginConfig(link);
    // Keeps only the first failure. Later commands still run, and cmdEndConfig is always sent so
    // the frame is closed.
    auto keepFirstFailure = [&result](int r) {
        if (result == kDeviceOk && r != kDeviceOk) result = r;
    };
    for (const AreaWrite& write : writes_) {
        const auto length = static_cast<std::uint8_t>(write.bytes.size());
        if (write.area == AreaWrite::Area::Parameters) {
            // For example, profile 2 with field kColourChoice (17) gives offset 2 x 42 + 17 = 101.
            const auto offset =
                static_cast<std::uint16_t>(parameterOffset(profile, write.position));
            keepFirstFailure(cmdWriteParam(link, write.bytes.data(), length, offset));
        } else {
            // Colour writes pass their key slot as given, with no profile offset added here.
            keepFirstFailure(cmdWriteColors(link, write.bytes.data(), length, write.position));
        }
    }
    keepFirstFailure(cmdEndConfig(link));
    return result;
}

WriteCheck LightingTransaction::verify(DeviceLink& link) const {
    // The bytes each written field should hold, by offset in the record.
    std::array<std::optional<std::uint8_t>, kLightingRecordBytes> expected{};
    for (const AreaWrite& write : writes_) {
        if (write.area != AreaWrite::Area::Parameters) continue;
        for (std::size_t i = 0; i < write.bytes.size(); ++i) {
            const std::size_t at = static_cast<std::size_t>(write.position) + i;
            if (at < expected.size()) expected[at] = write.bytes[i];
        }
    }
    // A transaction holding only colour writes, or nothing, is reported as holding without talking
    // to the device.
    if (std::none_of(expected.begin(), expected.end(), [](const auto& b) { return b; })) {
        return WriteCheck::Holds;  // nothing that can be read back was written
    }
    auto sequence = link.lockSequence();
    const int profile = link.keyboard().selectedProfile.load();
    std::array<std::uint8_t, kReportPayloadBytes> record{};
    // The begin and end results are ignored; only the read result decides Unreadable.
    cmdBeginConfig(link);
    const int result = cmdReadParam(link, record, static_cast<std::uint8_t>(kLightingRecordBytes),
                                    static_cast<std::uint16_t>(parameterOffset(profile, 0)));
    cmdEndConfig(link);
    if (result != kDeviceOk) return WriteCheck::Unreadable;
    // Only bytes that some write set are compared, each at its record-relative position.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] && *expected[i] != record[i]) return WriteCheck::Differs;
    }
    return WriteCheck::Holds;
}

bool LightingTransaction::writesColours() const {
    for (const AreaWrite& write : writes_) {
        if (write.area == AreaWrite::Area::Colours) return true;
    }
    return false;
}

}  // namespace tessera
