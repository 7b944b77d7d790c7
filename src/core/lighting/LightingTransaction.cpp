#include "core/lighting/LightingTransaction.h"

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/LightingRecord.h"

namespace tessera {

LightingTransaction& LightingTransaction::param(int fieldOffset,
                                                std::initializer_list<std::uint8_t> bytes) {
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
    auto sequence = link.lockSequence();
    const int profile = link.keyboard().selectedProfile.load();
    int result = cmdBeginConfig(link);
    auto keepFirstFailure = [&result](int r) {
        if (result == kDeviceOk && r != kDeviceOk) result = r;
    };
    for (const AreaWrite& write : writes_) {
        const auto length = static_cast<std::uint8_t>(write.bytes.size());
        if (write.area == AreaWrite::Area::Parameters) {
            const auto offset =
                static_cast<std::uint16_t>(parameterOffset(profile, write.position));
            keepFirstFailure(cmdWriteParam(link, write.bytes.data(), length, offset));
        } else {
            keepFirstFailure(cmdWriteColors(link, write.bytes.data(), length, write.position));
        }
    }
    keepFirstFailure(cmdEndConfig(link));
    return result;
}

}  // namespace tessera
