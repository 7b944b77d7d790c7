#pragma once
// The three collections the program addresses. Vendor and product id default to the
// keyboard's and can be overridden with NEXLINK_VENDOR_ID / NEXLINK_PRODUCT_ID (hex, with or
// without 0x) for other hardware revisions. libnexlink.so links this file too and reads the
// override with usbIdsFromEnvironment(), so that the library and the program agree on it.

#include <cstdint>

#include "nexlink.h"

namespace tessera {

struct UsbIds {
    std::uint16_t vendorId = NX_DEFAULT_VENDOR_ID;
    std::uint16_t productId = NX_DEFAULT_PRODUCT_ID;
};

// The keyboard's ids: each one from its variable when that holds one to four hex digits
// (after an optional "0x"), the default otherwise.
UsbIds usbIdsFromEnvironment();

struct DeviceSelectors {
    NxSelector config{};    // configuration collection: transactions, REQ_CTRL, device count
    NxSelector consumer{};  // consumer-control collection: REQ_CONS
    NxSelector led{};       // keyboard LEDs: REQ_LED

    static DeviceSelectors forIds(std::uint16_t vendorId, std::uint16_t productId);
    static DeviceSelectors fromEnvironment();
};

}  // namespace tessera
