/*
 * Binds the device-service library at run time. bindNexlink loads it with dlopen, resolves each
 * function into an NexlinkApi member through a table of name and binder pairs, and then calls
 * Init(0). Any failure returns a binding whose api is reset to null pointers and whose error and
 * detail say what failed. describe turns such a binding into one line for the user.
 */
#include "core/device/NexlinkApi.h"

#include <dlfcn.h>

namespace tessera {

namespace {

// Casts the dlsym result to the member's own function-pointer type, so each member keeps its
// declared signature; a null symbol leaves target untouched.
template <typename Function>
bool lookUp(void* handle, const char* name, Function& target) {
    void* symbol = dlsym(handle, name);
    if (!symbol) return false;
    target = reinterpret_cast<Function>(symbol);
    return true;
}

}  // namespace

std::string NexlinkBinding::describe(const std::string& libraryPath) const {
    switch (error) {
        case NexlinkBindError::None:
            return "the device library " + libraryPath + " is ready";
        case NexlinkBindError::LibraryMissing:
            return "the device library " + libraryPath + " cannot be loaded: " + detail;
        case NexlinkBindError::SymbolMissing:
            return "the device library " + libraryPath + " lacks the function " + detail;
        case NexlinkBindError::InitFailed:
            return "the device library " + libraryPath + " failed to start (Init returned " +
                   detail + ")";
    }
    // Reached only if error holds a value outside the listed enumerators.
    return {};
}

NexlinkBinding bindNexlink(const std::string& libraryPath) {
    NexlinkBinding binding;
    // Never closed: the library's requests and threads live until the process ends.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        binding.error = NexlinkBindError::LibraryMissing;
        // dlerror can return null when no error is recorded, so a fixed text stands in for the
        // reason.
        const char* reason = dlerror();
        binding.detail = reason ? reason : "unknown reason";
        return binding;
    }

    NexlinkApi& api = binding.api;
    // Each entry pairs an exported name with a non-capturing lambda that writes the matching
    // member, so one loop can bind members of different pointer types.
    struct Entry {
        const char* name;
        bool (*bind)(void*, const char*, NexlinkApi&);
    };
    // Looked up in this order; the first one missing is named.
#define TESSERA_NEXLINK_ENTRY(name, member)                                                \
    {                                                                                      \
        name, [](void* h, const char* n, NexlinkApi& a) { return lookUp(h, n, a.member); } \
    }
    const Entry entries[] = {
        TESSERA_NEXLINK_ENTRY("Debug", debug),
        TESSERA_NEXLINK_ENTRY("Init", init),
        TESSERA_NEXLINK_ENTRY("End", end),
        TESSERA_NEXLINK_ENTRY("RequestGetDeviceCount", requestGetDeviceCount),
        TESSERA_NEXLINK_ENTRY("DeleteRequestFromUnitId", deleteRequestFromUnitId),
        TESSERA_NEXLINK_ENTRY("DeleteRequestFromHandle", deleteRequestFromHandle),
        TESSERA_NEXLINK_ENTRY("RequestWrite", requestWrite),
        TESSERA_NEXLINK_ENTRY("RequestWriteOne", requestWriteOne),
        TESSERA_NEXLINK_ENTRY("RequestStatusWrite", requestStatusWrite),
        TESSERA_NEXLINK_ENTRY("RequestStatusGet", requestStatusGet),
        TESSERA_NEXLINK_ENTRY("RequestAsyncRead", requestAsyncRead),
        TESSERA_NEXLINK_ENTRY("RequestStatusSetFeature", requestStatusSetFeature),
    };
#undef TESSERA_NEXLINK_ENTRY
    for (const Entry& entry : entries) {
        if (!entry.bind(handle, entry.name, api)) {
            binding.error = NexlinkBindError::SymbolMissing;
            binding.detail = entry.name;
            // Reset so a failed binding never carries partly resolved pointers.
            binding.api = NexlinkApi{};
            return binding;
        }
    }

    const std::int32_t ready = api.init(0);
    // Init must return a positive value: for example, 0 or -1 becomes InitFailed with detail "0"
    // or "-1". The library stays loaded on this path as well.
    if (ready <= 0) {
        binding.error = NexlinkBindError::InitFailed;
        binding.detail = std::to_string(ready);
        binding.api = NexlinkApi{};
    }
    return binding;
}

}  // namespace tessera
