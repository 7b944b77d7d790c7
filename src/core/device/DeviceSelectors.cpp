/*
 * Builds the three selectors that the library uses to find the keyboard: the configuration,
 * consumer and LED interfaces. All three share one vendor and product id, which environment
 * variables can override. A selector can also be written out as little-endian fields at bytes 0 to
 * 15.
 */
#include "core/device/DeviceSelectors.h"

#include <cstdlib>
#include <string>

namespace tessera {

namespace {

NxSelector makeSelector(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t usagePage,
                        std::uint16_t usage) {
    NxSelector selector{};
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
    if (!value || !*value) return fallback;
    std::string text(value);
    // The prefix is stripped only when something follows it, so a bare "0x" stays as text, fails
    // the hex parse below and gives the default.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = text.substr(2);
    }
    // Four digits at most fit in 16 bits; "1A2B3", with five digits, falls back to the default.
    if (text.empty() || text.size() > 4) return fallback;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    // The parse must consume the whole text: "12G4" stops at G and gives the default.
    if (end == nullptr || *end != '\0') return fallback;
    return static_cast<std::uint16_t>(parsed);
}

// Writes the low width bytes of value, least significant first: 0x1234 with width 2 puts 0x34 at
// at and 0x12 at at+1.
void putLittleEndian(SelectorBytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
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

DeviceSelectors DeviceSelectors::fromEnvironment() {
    return forIds(idFromEnvironment("NEXLINK_VENDOR_ID", NX_DEFAULT_VENDOR_ID),
                  idFromEnvironment("NEXLINK_PRODUCT_ID", NX_DEFAULT_PRODUCT_ID));
}

SelectorBytes selectorBytes(const NxSelector& selector) {
    SelectorBytes bytes{};
    putLittleEndian(bytes, 0, selector.matchMask, 4);
    putLittleEndian(bytes, 4, selector.vendorId, 2);
    putLittleEndian(bytes, 6, selector.productId, 2);
    putLittleEndian(bytes, 8, selector.usagePage, 2);
    putLittleEndian(bytes, 10, selector.usage, 2);
    putLittleEndian(bytes, 12, selector.reserved, 4);
    return bytes;
}

}  // namespace tessera
