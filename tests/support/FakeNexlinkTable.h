#pragma once
// A device library's table of functions with no library behind it, for tests where the
// keyboard is not the point, or where the test answers each report itself. Every function is
// there: Debug gives 0, Init and End succeed, and every request, count and deletion gives the
// chosen answer. A test replaces the functions it drives.

#include <cstdint>

#include "core/device/NexlinkApi.h"

namespace tessera::test {

enum class FakeRequests : std::int32_t {
    Refused = 0,  // no keyboard: every request refused, the count 0
    Taken = 1,    // taken and never answered; the count 1
};

template <FakeRequests kAnswer>
NexlinkApi fakeNexlinkTable() {
    constexpr auto answer = static_cast<std::int32_t>(kAnswer);
    NexlinkApi api;
    api.debug = [](std::int32_t) -> std::int32_t { return 0; };
    api.init = [](std::int32_t) -> std::int32_t { return 1; };
    api.end = []() -> std::int32_t { return 1; };
    api.requestGetDeviceCount = [](const NxSelector*, NxNotifyProc, std::uint32_t, std::uint32_t,
                                   std::uint32_t*) -> std::int32_t { return answer; };
    api.deleteRequestFromUnitId = [](std::uint32_t) -> std::int32_t { return answer; };
    api.deleteRequestFromHandle = [](void*) -> std::int32_t { return answer; };
    const auto write = [](const NxSelector*, NxNotifyProc, std::uint32_t, const std::uint8_t*,
                          std::uint32_t, std::uint32_t,
                          std::uint32_t*) -> std::int32_t { return answer; };
    api.requestWrite = write;
    api.requestWriteOne = write;
    api.requestStatusWrite = write;
    api.requestStatusGet = [](const NxSelector*, NxNotifyProc, std::uint32_t, std::uint8_t*,
                              std::uint32_t, std::uint32_t,
                              std::uint32_t*) -> std::int32_t { return answer; };
    api.requestAsyncRead = [](const NxSelector*, NxNotifyProc, std::uint32_t, std::uint32_t,
                              std::uint32_t*) -> std::int32_t { return answer; };
    api.requestStatusSetFeature = write;
    return api;
}

}  // namespace tessera::test
