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

/* The callback enters the access chain as the low 32 bits of its address. The data bytes
 * that follow in the chain are the ones passed to the call (RequestStatusGet: none, its
 * buffer is filled by the call).
 *
 * Unit ids: RequestAsyncRead returns and writes the id of its standing request; the writes
 * write a fresh id when they were sent. DeleteRequestFromHandle(handle) cancels every
 * standing request whose callback is handle and returns how many there were.
 *
 * Environment (read at the first Init):
 *   NEXLINK_BACKEND=hidraw|sim|auto   real keyboards, the virtual keyboard (vkbd), or both
 *                                     counted together (default auto)
 *   NEXLINK_SIM_SOCKET=PATH           vkbd's socket (default $XDG_RUNTIME_DIR/nexlink/vkbd.sock)
 *   NEXLINK_VENDOR_ID / NEXLINK_PRODUCT_ID (hex)   look for keyboards with these USB ids
 *                                     and present them under them (selectors name them)
 *   NEXLINK_DEBUG=1                   a line on stderr per output report and presence change */

int32_t Debug(int32_t level);
int32_t Init(int32_t flags); /* Init(0) > 0: ready */
int32_t End(void);
int32_t RequestGetDeviceCount(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                              uint32_t access, uint32_t* unitId);
int32_t DeleteRequestFromUnitId(uint32_t unitId);
int32_t DeleteRequestFromHandle(void* handle);
int32_t RequestWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code, const uint8_t* data,
                     uint32_t length, uint32_t access, uint32_t* unitId);
int32_t RequestWriteOne(const NxSelector* sel, NxNotifyProc cb, uint32_t code, const uint8_t* data,
                        uint32_t length, uint32_t access, uint32_t* unitId);
int32_t RequestStatusWrite(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                           const uint8_t* data, uint32_t length, uint32_t access, uint32_t* unitId);
int32_t RequestStatusGet(const NxSelector* sel, NxNotifyProc cb, uint32_t code, uint8_t* data,
                         uint32_t length, uint32_t access, uint32_t* unitId);
int32_t RequestAsyncRead(const NxSelector* sel, NxNotifyProc cb, uint32_t code, uint32_t access,
                         uint32_t* unitId);
int32_t RequestStatusSetFeature(const NxSelector* sel, NxNotifyProc cb, uint32_t code,
                                const uint8_t* data, uint32_t length, uint32_t access,
                                uint32_t* unitId);

#ifdef __cplusplus
}
#endif
#endif /* NEXLINK_H */
