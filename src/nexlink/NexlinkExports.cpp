// The exported C functions of libnexlink.so. Each request checks its access value first and
// is refused (0) when it differs; everything else happens in NexlinkService.

#include "nexlink.h"

#include "AccessCheck.h"
#include "NexlinkService.h"

// Exported symbols get default visibility and C linkage, so they stay visible even when the
// library is built with hidden visibility.
#define NX_EXPORT extern "C" __attribute__((visibility("default")))

using tessera::nexlink::expectedAccess;
using tessera::nexlink::NexlinkService;

namespace {

// A selector is required, and data may be null only when length is 0. The access value computed
// over selector, callback, code and data must equal the caller's. Any failure makes the exported
// function return 0.
bool allowed(const NxSelector* sel, NxNotifyProc cb, uint32_t code, const uint8_t* data,
             uint32_t length, uint32_t access) {
    return sel && (length == 0 || data) && expectedAccess(sel, cb, code, data, length) == access;
}

// A unit id is drawn from the service only when the caller passed somewhere to store it.
void giveUnitId(uint32_t* unitId) {
    if (unitId) *unitId = NexlinkService::instance().newUnitId();
}

// The three writes differ only in whether the report may go to every matching keyboard.
int32_t signedWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code, const uint8_t* data,
                    uint32_t length, uint32_t access, uint32_t* unitId, bool everyKeyboard) {
    // Length 0 passes allowed() but is still refused here, so a write always carries at least one
    // byte.
    if (!allowed(sel, cb, code, data, length, access) || length == 0) return 0;
    const int sent = NexlinkService::instance().write(*sel, data, length, everyKeyboard);
    // The unit id is handed out only when at least one collection took the report; otherwise
    // *unitId is left as the caller set it.
    if (sent > 0) giveUnitId(unitId);
    return sent;
}

}  // namespace

// Returns the previous level, so a caller can restore it later.
NX_EXPORT int32_t Debug(int32_t level) {
    return NexlinkService::instance().debugLevel(level);
}

// The argument is ignored. Init calls are counted, so each one needs a matching End.
NX_EXPORT int32_t Init(int32_t) {
    return NexlinkService::instance().init();
}

NX_EXPORT int32_t End(void) {
    return NexlinkService::instance().end();
}

NX_EXPORT int32_t RequestGetDeviceCount(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                        uint32_t access, uint32_t* unitId) {
    // The unit id is drawn before counting, so a count of 0 still uses up an id.
    if (!allowed(sel, cb, code, nullptr, 0, access)) return 0;
    giveUnitId(unitId);
    return NexlinkService::instance().count(*sel);
}

NX_EXPORT int32_t DeleteRequestFromUnitId(uint32_t unitId) {
    return NexlinkService::instance().deleteRequest(unitId);
}

NX_EXPORT int32_t DeleteRequestFromHandle(void* handle) {
    // The handle is compared against each request's callback pointer; the result is how many
    // requests were removed.
    return NexlinkService::instance().deleteRequestsOf(handle);
}

NX_EXPORT int32_t RequestWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                               const uint8_t* data, uint32_t length, uint32_t access,
                               uint32_t* unitId) {
    // Identical to RequestStatusWrite: the report may go to every matching keyboard.
    return signedWrite(sel, cb, code, data, length, access, unitId, true);
}

NX_EXPORT int32_t RequestWriteOne(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                  const uint8_t* data, uint32_t length, uint32_t access,
                                  uint32_t* unitId) {
    // everyKeyboard false: the service stops at the first backend that sent the report.
    return signedWrite(sel, cb, code, data, length, access, unitId, false);
}

NX_EXPORT int32_t RequestStatusWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                     const uint8_t* data, uint32_t length, uint32_t access,
                                     uint32_t* unitId) {
    return signedWrite(sel, cb, code, data, length, access, unitId, true);
}

// The buffer is filled, so its bytes do not enter the access value.
NX_EXPORT int32_t RequestStatusGet(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                   uint8_t* data, uint32_t length, uint32_t access,
                                   uint32_t* unitId) {
    // A null or empty buffer is refused even when the access value matches.
    if (!allowed(sel, cb, code, nullptr, 0, access) || !data || length == 0) return 0;
    const int read = NexlinkService::instance().getFeature(*sel, data, length);
    if (read > 0) giveUnitId(unitId);
    return read;
}

NX_EXPORT int32_t RequestAsyncRead(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                   uint32_t access, uint32_t* unitId) {
    // A standing read needs a callback to deliver to. The new unit id is both stored and returned
    // as the result.
    if (!allowed(sel, cb, code, nullptr, 0, access) || !cb) return 0;
    const uint32_t id = NexlinkService::instance().addRequest(*sel, cb, code);
    if (unitId) *unitId = id;
    return static_cast<int32_t>(id);
}

NX_EXPORT int32_t RequestStatusSetFeature(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                          const uint8_t* data, uint32_t length, uint32_t access,
                                          uint32_t* unitId) {
    // Unlike the writes, the feature report goes only to the first backend that accepts it.
    if (!allowed(sel, cb, code, data, length, access) || length == 0) return 0;
    const int sent = NexlinkService::instance().setFeature(*sel, data, length);
    if (sent > 0) giveUnitId(unitId);
    return sent;
}
