/*
 * Builds the three collection selectors (configuration, consumer control, LEDs) for one vendor and
 * product id pair, and reads that pair from NEXLINK_VENDOR_ID and NEXLINK_PRODUCT_ID with a
 * separate fallback to the default for each. fromEnvironment chains the two: ids first, then
 * forIds.
 */
#include "nexlink/common/DeviceSelectors.h"

#include <cstdlib>
#include <string_view>

#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {

NxSelector makeSelector(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t usagePage,
                        std::uint16_t usage) {
    NxSelector selector{};
    // NX_MATCH_ALL makes all four id fields count, so the three selectors differ only in usage
    // page and usage.
    selector.matchMask = NX_MATCH_ALL;
    selector.vendorId = vendorId;
    selector.productId = productId;
    selector.usagePage = usagePage;
    selector.usage = usage;
    selector.reserved = 0;
    return selector;
}

// A 16-bit id from the environment (hex, "0x" optional); the default when unset or invalid.
std::uint16_t idFromEnvironment(const char* name, std::uint16_t fallback) {
    const char* value = std::getenv(name);
    if (!value) return fallback;
    std::string_view text(value);
    // The prefix is dropped only when digits follow it: a bare "0x" stays whole, fails the hex
    // parse and yields the fallback.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // At most four digits, which fit 16 bits. "7E56" and "0x7E56" both give 0x7E56, while "12345",
    // an empty value or a non-hex character gives the fallback.
    return static_cast<std::uint16_t>(parseHexDigits(text, 4).value_or(fallback));
}

}  // namespace

DeviceSelectors DeviceSelectors::forIds(std::uint16_t vendorId, std::uint16_t productId) {
    DeviceSelectors selectors;
    selectors.config = makeSelector(vendorId, productId, NX_CONFIG_USAGE_PAGE, NX_CONFIG_USAGE);
    selectors.consumer =
        makeSelector(vendorId, productId, NX_CONSUMER_USAGE_PAGE, NX_CONSUMER_USAGE);
    selectors.led = makeSelector(vendorId, productId, NX_LED_USAGE_PAGE, NX_LED_USAGE);
    return selectors;
}

UsbIds usbIdsFromEnvironment() {
    return {idFromEnvironment("NEXLINK_VENDOR_ID", NX_DEFAULT_VENDOR_ID),
            idFromEnvironment("NEXLINK_PRODUCT_ID", NX_DEFAULT_PRODUCT_ID)};
}

DeviceSelectors DeviceSelectors::fromEnvironment() {
    const UsbIds ids = usbIdsFromEnvironment();
    return forIds(ids.vendorId, ids.productId);
}

}  // namespace tessera
