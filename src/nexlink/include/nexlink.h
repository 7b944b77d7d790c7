/*
 * nexlink.h - the device-service library's C ABI.
 *
 * The program and the command-line tool load libnexlink.so at run time with dlopen and
 * look the functions up by name; nothing links against it directly. Every request names
 * its target collection with an NxSelector and carries an access value computed with the
 * shared settings below; the library recomputes it and refuses (returns 0) a request whose
 * value differs.
 *
 * Replies and notifications are delivered on the library's own thread, never the caller's.
 */
#ifndef NEXLINK_H
#define NEXLINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
typedef struct NxSelector { /* 16 bytes */
    uint32_t matchMask;     /* NX_MATCH_ALL: all four fields below must match */
    uint16_t vendorId, productId, usagePage, usage;
    uint32_t reserved; /* 0 */
} NxSelector;
#pragma pack(pop)

/* Called on the library's thread with a notification (layout below); returns 1. */
typedef int32_t (*NxNotifyProc)(const uint8_t* notification);

/* ---- Shared settings: the program and the library must agree on these. ---- */
#define NX_MATCH_ALL 0x0000000Fu
#define NX_ACCESS_SEED 0x4E584C4Bu
/* AccessTable[i] = (i * 157 + 91) mod 256 */
#define NX_ACCESS_TABLE_ENTRY(i) ((uint8_t)(((uint32_t)(i)*157u + 91u) & 0xFFu))

#define NX_REQ_CONS 0x434F4E53u /* standing input request, consumer-control collection */
#define NX_REQ_CTRL 0x4354524Cu /* standing input request, configuration collection */
#define NX_REQ_LED 0x4C454453u  /* LED status write */

#define NX_DEFAULT_VENDOR_ID 0x7E56u
#define NX_DEFAULT_PRODUCT_ID 0x0740u
#define NX_CONFIG_USAGE_PAGE 0xFF00u
#define NX_CONFIG_USAGE 0x0001u
#define NX_CONSUMER_USAGE_PAGE 0x000Cu
#define NX_CONSUMER_USAGE 0x0001u
#define NX_LED_USAGE_PAGE 0x0001u
#define NX_LED_USAGE 0x0006u

/* ---- Notification memory (little-endian, 8-byte pointers; read with memcpy) ----
 * notification:  0..3 kind (1 input data, 0 keyboard count changed); 8..15 -> request info
 * request info:  0..3 request code; 4..7 count (input: data bytes; kind 0: keyboards now
 *                attached); 8..15 -> data (REQ_CTRL: the 64-byte reply, byte 0 = report id 4);
 *                16..23 -> input record
 * input record:  28..35 -> the consumer report (REQ_CONS), first two bytes the code, LE
 */
#define NX_NOTIFY_INPUT 1u
#define NX_NOTIFY_COUNT 0u

/* ---- Conventions shared by every function below ----
 *
 * Access value: `access` must equal the value the library computes from the seed over the
 * selector's 16 bytes, the low 32 bits of `cb`'s address (0 for no callback), `code` (4
 * bytes, little-endian) and the `length` bytes of `data` (RequestStatusGet: none, its
 * buffer is filled by the call), each byte through NX_ACCESS_TABLE_ENTRY. A request whose
 * value differs, or with a null `sel`, or a null `data` with a nonzero `length`, is refused:
 * it returns 0 and nothing is sent or registered.
 *
 * Unit ids: `unitId` may be null. When not null it receives a fresh id (> 0) for a request
 * that was carried out; it is left untouched when the request was refused or nothing was
 * sent.
 *
 * Memory: the library never keeps `sel`, `data` or `unitId` after a call returns; the
 * caller owns them. Notification memory belongs to the library and is valid only for the
 * duration of the callback (copy what you need).
 *
 * Threads: every function may be called from any thread once Init has returned. Callbacks
 * run on the library's own thread, one at a time, in arrival order; a callback may call the
 * request functions but not End (End called there returns 0). A slow callback delays every
 * later notification.
 *
 * Timeouts: no function waits for a keyboard's answer. Writes return once the report was
 * handed to the device (hidraw) or to vkbd's socket; replies arrive as notifications of a
 * standing request, and the caller decides how long to wait for them.
 *
 * Environment (read at the first Init; End the library and Init it again to read it anew):
 *   NEXLINK_BACKEND=hidraw|sim|auto   real keyboards, the virtual keyboard (vkbd), or both
 *                                     counted together (default auto)
 *   NEXLINK_SIM_SOCKET=PATH           vkbd's socket (default $XDG_RUNTIME_DIR/nexlink/vkbd.sock)
 *   NEXLINK_VENDOR_ID / NEXLINK_PRODUCT_ID (hex)   look for keyboards with these USB ids
 *                                     and present them under them (selectors name them)
 *   NEXLINK_TRACE=FILE                append every report sent and received to FILE, one
 *                                     line each after a UTC timestamp, in vkbd --trace's
 *                                     format ("> " request, "< " reply, "L " LED write,
 *                                     "C " consumer code, "P " keyboards attached)
 *   NEXLINK_DEBUG=1                   a line on stderr per output report and presence change
 *
 * A keyboard whose configuration collection this user may not open (no udev rule) is not
 * counted; the library says so once on stderr, naming the node and the rule. */

/* Sets the level of the stderr diagnostics (0 none, 1 a line per output report and presence
 * change). Returns the previous level. Any time, also before Init. */
int32_t Debug(int32_t level);

/* Starts the library: the backends, the search for keyboards present now and the library's
 * thread. Calls are counted: each Init needs one End. `flags` is unused (pass 0). Returns 1
 * (> 0 means ready); the library starts even when no keyboard or no vkbd is there. */
int32_t Init(int32_t flags);

/* Undoes one Init. The last one stops the library's thread (after a callback that is
 * running has returned), closes the keyboards and forgets every standing request. Returns 1,
 * or 0 when the library was not started or when called from a callback. */
int32_t End(void);

/* The number of attached keyboards with a collection matching `sel` (0..n; 0 also when
 * refused). `cb` and `code` enter only the access value. */
int32_t RequestGetDeviceCount(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                              uint32_t access, uint32_t* unitId);

/* Cancels the standing request `unitId`. Returns 1 when there was one, 0 otherwise. A
 * callback of it that is already running may still finish after this returns. */
int32_t DeleteRequestFromUnitId(uint32_t unitId);

/* Cancels every standing request whose callback is `handle` (a NxNotifyProc's address).
 * Returns how many there were (0 when none). Same caveat as DeleteRequestFromUnitId. */
int32_t DeleteRequestFromHandle(void* handle);

/* Sends the output report `data` (`length` > 0 bytes; configuration reports are 64 bytes,
 * byte 0 the report id 4) to the matching collection of every attached keyboard. Returns
 * how many collections it went to; 0 when refused or no keyboard matched. The reply, if
 * any, comes as a notification of a standing RequestAsyncRead. */
int32_t RequestWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code, const uint8_t* data,
                     uint32_t length, uint32_t access, uint32_t* unitId);

/* Like RequestWrite, to the first matching keyboard only. Returns 1 when sent, 0 when not. */
int32_t RequestWriteOne(const NxSelector* sel, NxNotifyProc cb, uint32_t code, const uint8_t* data,
                        uint32_t length, uint32_t access, uint32_t* unitId);

/* A status (LED) output report to every matching keyboard, e.g. the lock indicators with
 * NX_REQ_LED on the keyboard-LED selector. Returns the number of keyboards it went to. */
int32_t RequestStatusWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                           const uint8_t* data, uint32_t length, uint32_t access, uint32_t* unitId);

/* Reads a feature report of the first matching keyboard into `data` (capacity `length` > 0;
 * byte 0 names the report id on entry). Returns the bytes read, 0 when refused, when no
 * keyboard matched or the keyboard refused (the virtual keyboard has no feature reports). */
int32_t RequestStatusGet(const NxSelector* sel, NxNotifyProc cb, uint32_t code, uint8_t* data,
                         uint32_t length, uint32_t access, uint32_t* unitId);

/* Registers a standing request: from now on `cb` (required) receives, on the library's
 * thread, every input report of the collections matching `sel` (kind NX_NOTIFY_INPUT, the
 * request info's code is `code`) and, when `sel` names the configuration collection, every
 * change of the number of attached keyboards (kind NX_NOTIFY_COUNT, count = keyboards now).
 * Stays until deleted or the last End. Returns the request's unit id (> 0), also written to
 * `unitId`; 0 when refused. Registering needs no keyboard. */
int32_t RequestAsyncRead(const NxSelector* sel, NxNotifyProc cb, uint32_t code, uint32_t access,
                         uint32_t* unitId);

/* Sends a feature report to the first matching keyboard. Returns 1 when sent, 0 when
 * refused, when no keyboard matched or the keyboard refused it. */
int32_t RequestStatusSetFeature(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                const uint8_t* data, uint32_t length, uint32_t access,
                                uint32_t* unitId);

#ifdef __cplusplus
}
#endif
#endif /* NEXLINK_H */
