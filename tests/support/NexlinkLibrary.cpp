/*
 * Loads libnexlink.so, binds its twelve entry points into api and starts it with Init(0). It also
 * builds the selectors, access values and signed configuration reports that raw calls need. Its
 * convenience calls pass an access value computed over the same arguments they send.
 */
#include "NexlinkLibrary.h"

#include <cstring>

#include <dlfcn.h>

#include "TempDir.h"

namespace tessera::test {
namespace {

// Zero-initialised first so that no stray bytes end up in the 16 raw bytes access() copies from
// the selector.
NxSelector selector(std::uint16_t usagePage, std::uint16_t usage) {
    NxSelector s{};
    s.matchMask = NX_MATCH_ALL;
    s.vendorId = NX_DEFAULT_VENDOR_ID;
    s.productId = NX_DEFAULT_PRODUCT_ID;
    s.usagePage = usagePage;
    s.usage = usage;
    s.reserved = 0;
    return s;
}

// Adds the table entry of each byte to the running sum, wrapping modulo 2^32; the order of calls
// decides which bytes are folded in first.
std::uint32_t chain(std::uint32_t sum, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sum += NX_ACCESS_TABLE_ENTRY(bytes[i]);
    return sum;
}

// Looks up one symbol and, when it is missing, stores its name in error and returns false, so the
// && chain in the constructor stops at the first missing one and keeps that message.
template <typename F>
bool bind(void* handle, const char* name, F& out, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        error = std::string("libnexlink.so has no ") + name;
        return false;
    }
    out = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

NexlinkLibrary::NexlinkLibrary(const std::string& path) {
    const std::string file = path.empty() ? programFolder() + "/libnexlink.so" : path;
    // RTLD_NOW resolves the library's own symbols at load time, so a load that succeeds has
    // nothing left to fail on later; RTLD_NODELETE keeps it mapped after dlclose.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        error_ = std::string("cannot load ") + file + ": " + dlerror();
        return;
    }
    // The order the program binds them in.
    const bool bound =
        bind(handle_, "Debug", api.Debug, error_) && bind(handle_, "Init", api.Init, error_) &&
        bind(handle_, "End", api.End, error_) &&
        bind(handle_, "RequestGetDeviceCount", api.RequestGetDeviceCount, error_) &&
        bind(handle_, "DeleteRequestFromUnitId", api.DeleteRequestFromUnitId, error_) &&
        bind(handle_, "DeleteRequestFromHandle", api.DeleteRequestFromHandle, error_) &&
        bind(handle_, "RequestWrite", api.RequestWrite, error_) &&
        bind(handle_, "RequestWriteOne", api.RequestWriteOne, error_) &&
        bind(handle_, "RequestStatusWrite", api.RequestStatusWrite, error_) &&
        bind(handle_, "RequestStatusGet", api.RequestStatusGet, error_) &&
        bind(handle_, "RequestAsyncRead", api.RequestAsyncRead, error_) &&
        bind(handle_, "RequestStatusSetFeature", api.RequestStatusSetFeature, error_);
    if (!bound) return;
    // ready_ stays false on every failure path, so the destructor calls End only after Init
    // succeeded.
    if (api.Init(0) <= 0) {
        error_ = "Init(0) did not return more than 0";
        return;
    }
    ready_ = true;
}

NexlinkLibrary::~NexlinkLibrary() {
    if (ready_) api.End();
    if (handle_) dlclose(handle_);
}

NxSelector NexlinkLibrary::configSelector() {
    return selector(NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE);
}
NxSelector NexlinkLibrary::consumerSelector() {
    return selector(NX_CONSUMER_USAGE_PAGE, NX_CONSUMER_USAGE);
}
NxSelector NexlinkLibrary::ledSelector() {
    return selector(NX_LED_USAGE_PAGE, NX_LED_USAGE);
}

std::uint32_t NexlinkLibrary::access(const NxSelector& sel, NxNotifyProc callback,
                                     std::uint32_t code, const std::uint8_t* data,
                                     std::size_t length) {
    // Folds in the first 16 bytes of the selector, then the low 32 bits of the callback pointer
    // and the code, each low byte first, then the data bytes.
    std::uint8_t bytes[16];
    std::memcpy(bytes, &sel, sizeof(bytes));
    std::uint32_t sum = chain(NX_ACCESS_SEED, bytes, sizeof(bytes));
    const auto cb = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(callback));
    const std::uint8_t words[8] = {
        static_cast<std::uint8_t>(cb),         static_cast<std::uint8_t>(cb >> 8),
        static_cast<std::uint8_t>(cb >> 16),   static_cast<std::uint8_t>(cb >> 24),
        static_cast<std::uint8_t>(code),       static_cast<std::uint8_t>(code >> 8),
        static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 24)};
    sum = chain(sum, words, sizeof(words));
    // A null data pointer leaves the data out even when length is nonzero.
    return data ? chain(sum, data, length) : sum;
}

Report NexlinkLibrary::report(std::uint8_t command, std::uint8_t length, std::uint16_t offset,
                              const std::vector<std::uint8_t>& payload) {
    // Layout: byte 0 is report id 4, bytes 1..2 the checksum from sign(), 3 the command, 4 the
    // length, 5..6 the offset low byte first, 7 left 0, and 8..63 up to 56 payload bytes; longer
    // payloads are cut. For example, offset 0x0123 gives r[5]=0x23 and r[6]=0x01.
    Report r{};
    r[0] = 4;
    r[3] = command;
    r[4] = length;
    r[5] = static_cast<std::uint8_t>(offset & 0xFF);
    r[6] = static_cast<std::uint8_t>(offset >> 8);
    for (std::size_t i = 0; i < payload.size() && i < 56; ++i) r[8 + i] = payload[i];
    sign(r);
    return r;
}

// Sums bytes 3..63 and stores the sum low byte first in bytes 1..2; bytes 0..2 are outside the
// sum, so signing twice gives the same result. For example, command 3 and length 44 with nothing
// else gives a sum of 47, so r[1]=47 and r[2]=0.
void NexlinkLibrary::sign(Report& r) {
    std::uint32_t sum = 0;
    for (std::size_t i = 3; i < r.size(); ++i) sum += r[i];
    r[1] = static_cast<std::uint8_t>(sum & 0xFF);
    r[2] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
}

int NexlinkLibrary::deviceCount() {
    const NxSelector sel = configSelector();
    // No callback, code 0 and no unit-id pointer, and the access is computed over exactly those
    // values.
    return api.RequestGetDeviceCount(&sel, nullptr, 0, access(sel, nullptr, 0), nullptr);
}

int NexlinkLibrary::writeOne(const Report& r) {
    const NxSelector sel = configSelector();
    // Sends all 64 bytes, and the whole report is folded into the access value.
    return api.RequestWriteOne(&sel, nullptr, 0, r.data(), 64,
                               access(sel, nullptr, 0, r.data(), r.size()), nullptr);
}

std::uint32_t NexlinkLibrary::asyncRead(const NxSelector& sel, NxNotifyProc callback,
                                        std::uint32_t code) {
    std::uint32_t unitId = 0;
    // The call's own return value is dropped; the caller sees only unitId, which stays 0 if the
    // library does not fill it.
    api.RequestAsyncRead(&sel, callback, code, access(sel, callback, code), &unitId);
    return unitId;
}

int NexlinkLibrary::statusWrite(const NxSelector& sel, NxNotifyProc callback, std::uint32_t code,
                                const std::vector<std::uint8_t>& data) {
    std::uint32_t unitId = 0;
    // The unit id is discarded here; only the call's return value reaches the caller.
    return api.RequestStatusWrite(&sel, callback, code, data.data(),
                                  static_cast<std::uint32_t>(data.size()),
                                  access(sel, callback, code, data.data(), data.size()), &unitId);
}

}  // namespace tessera::test
