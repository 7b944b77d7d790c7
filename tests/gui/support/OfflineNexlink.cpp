/*
 * Builds a NexlinkBinding whose table answers with no device behind it. debug returns 0, while
 * init and end report success with 1. Every request entry returns 0 through a refusing function
 * that writes nothing to its output.
 */
#include "support/OfflineNexlink.h"

namespace tessera::test {
namespace {

// The three refusing functions match the selector, write and read call shapes, so each can fill
// several entries of the table.
std::int32_t refuseSelector(const NxSelector*, NxNotifyProc, std::uint32_t, std::uint32_t,
                            std::uint32_t*) {
    return 0;
}
std::int32_t refuseWrite(const NxSelector*, NxNotifyProc, std::uint32_t, const std::uint8_t*,
                         std::uint32_t, std::uint32_t, std::uint32_t*) {
    return 0;
}
std::int32_t refuseRead(const NxSelector*, NxNotifyProc, std::uint32_t, std::uint8_t*,
                        std::uint32_t, std::uint32_t, std::uint32_t*) {
    return 0;
}

}  // namespace

NexlinkBinding offlineNexlink() {
    NexlinkBinding binding;
    NexlinkApi& api = binding.api;
    api.debug = [](std::int32_t) -> std::int32_t { return 0; };
    api.init = [](std::int32_t) -> std::int32_t { return 1; };
    api.end = []() -> std::int32_t { return 1; };
    api.requestGetDeviceCount = refuseSelector;
    api.deleteRequestFromUnitId = [](std::uint32_t) -> std::int32_t { return 0; };
    api.deleteRequestFromHandle = [](void*) -> std::int32_t { return 0; };
    api.requestWrite = refuseWrite;
    api.requestWriteOne = refuseWrite;
    api.requestStatusWrite = refuseWrite;
    api.requestStatusGet = refuseRead;
    api.requestAsyncRead = refuseSelector;
    api.requestStatusSetFeature = refuseWrite;
    return binding;
}

}  // namespace tessera::test
