#pragma once
// The device-service library, bound at run time from the program folder. The library is
// never unloaded and End is never called: its requests live until the process ends.

#include <string>

#include "nexlink.h"

namespace tessera {

struct NexlinkApi {
    decltype(&::Debug) debug = nullptr;
    decltype(&::Init) init = nullptr;
    decltype(&::End) end = nullptr;
    decltype(&::RequestGetDeviceCount) requestGetDeviceCount = nullptr;
    decltype(&::DeleteRequestFromUnitId) deleteRequestFromUnitId = nullptr;
    decltype(&::DeleteRequestFromHandle) deleteRequestFromHandle = nullptr;
    decltype(&::RequestWrite) requestWrite = nullptr;
    decltype(&::RequestWriteOne) requestWriteOne = nullptr;
    decltype(&::RequestStatusWrite) requestStatusWrite = nullptr;
    decltype(&::RequestStatusGet) requestStatusGet = nullptr;
    decltype(&::RequestAsyncRead) requestAsyncRead = nullptr;
    decltype(&::RequestStatusSetFeature) requestStatusSetFeature = nullptr;
};

enum class NexlinkBindError {
    None,
    LibraryMissing,  // the file is missing or cannot be loaded
    SymbolMissing,   // one of the twelve functions is not exported
    InitFailed,      // Init(0) did not return more than 0
};

struct NexlinkBinding {
    NexlinkApi api;
    NexlinkBindError error = NexlinkBindError::None;
    std::string detail;  // the loader's message, the missing function's name or Init's result

    bool ok() const { return error == NexlinkBindError::None; }
    // One line for a user: what is missing and where.
    std::string describe(const std::string& libraryPath) const;
};

// Loads the library file (e.g. PathTable::deviceLibrary), looks the functions up in the
// order Debug, Init, End, RequestGetDeviceCount, DeleteRequestFromUnitId,
// DeleteRequestFromHandle, RequestWrite, RequestWriteOne, RequestStatusWrite,
// RequestStatusGet, RequestAsyncRead, RequestStatusSetFeature, then calls Init(0).
NexlinkBinding bindNexlink(const std::string& libraryPath);

}  // namespace tessera
