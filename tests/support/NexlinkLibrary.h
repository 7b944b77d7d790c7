#pragma once
// The real libnexlink.so, loaded with dlopen from the program folder as the program loads
// it, with every entry point looked up by name. For tests that talk to the raw ABI.
//
//   tessera::test::IsolatedEnvironment env;      // before loading: the library reads it
//   tessera::test::NexlinkLibrary nx;            // dlopen + dlsym + Init(0)
//   ASSERT_TRUE(nx.ready()) << nx.error();
//   nx.deviceCount();                            // RequestGetDeviceCount on the config selector
//   nx.writeOne(NexlinkLibrary::report(3, 44, 0));
//   nx.api.RequestAsyncRead(...);                // any raw call; compute its access with access()
//
// The destructor calls End, so the next NexlinkLibrary (in the same test process) starts the
// library afresh with the environment of that moment. The library itself stays loaded.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nexlink.h"

namespace tessera::test {

struct NexlinkApi {
    decltype(&::Debug) Debug = nullptr;
    decltype(&::Init) Init = nullptr;
    decltype(&::End) End = nullptr;
    decltype(&::RequestGetDeviceCount) RequestGetDeviceCount = nullptr;
    decltype(&::DeleteRequestFromUnitId) DeleteRequestFromUnitId = nullptr;
    decltype(&::DeleteRequestFromHandle) DeleteRequestFromHandle = nullptr;
    decltype(&::RequestWrite) RequestWrite = nullptr;
    decltype(&::RequestWriteOne) RequestWriteOne = nullptr;
    decltype(&::RequestStatusWrite) RequestStatusWrite = nullptr;
    decltype(&::RequestStatusGet) RequestStatusGet = nullptr;
    decltype(&::RequestAsyncRead) RequestAsyncRead = nullptr;
    decltype(&::RequestStatusSetFeature) RequestStatusSetFeature = nullptr;
};

using Report = std::array<std::uint8_t, 64>;

class NexlinkLibrary {
  public:
    // Loads <program folder>/libnexlink.so (or the given file) and calls Init(0).
    explicit NexlinkLibrary(const std::string& path = {});
    ~NexlinkLibrary();
    NexlinkLibrary(const NexlinkLibrary&) = delete;
    NexlinkLibrary& operator=(const NexlinkLibrary&) = delete;

    // Loaded, every entry point found, Init(0) > 0.
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    NexlinkApi api;

    // The three selectors (default vendor and product ids).
    static NxSelector configSelector();
    static NxSelector consumerSelector();
    static NxSelector ledSelector();
    // The access value of a request, computed here independently of the library.
    static std::uint32_t access(const NxSelector& selector, NxNotifyProc callback,
                                std::uint32_t code, const std::uint8_t* data = nullptr,
                                std::size_t length = 0);
    // A configuration request: report id 4, command, length, offset, payload, checksum.
    static Report report(std::uint8_t command, std::uint8_t length, std::uint16_t offset,
                         const std::vector<std::uint8_t>& payload = {});
    // Recomputes bytes 1..2 (after a test changed the report).
    static void sign(Report& report);

    // Convenience calls with correct access values.
    int deviceCount();
    int writeOne(const Report& report);
    std::uint32_t asyncRead(const NxSelector& selector, NxNotifyProc callback, std::uint32_t code);
    int statusWrite(const NxSelector& selector, NxNotifyProc callback, std::uint32_t code,
                    const std::vector<std::uint8_t>& data);

  private:
    void* handle_ = nullptr;
    bool ready_ = false;
    std::string error_;
};

}  // namespace tessera::test
