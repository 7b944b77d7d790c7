/*
 * Checks the wire form of a 64-byte report, its checksum, the access sum and the order of the
 * request chain it is built on, and how the environment overrides the vendor and product ids in
 * the device selectors.
 */
#include <gtest/gtest.h>

#include "core/device/AccessSum.h"
#include "core/device/HidReport.h"
#include "nexlink/common/DeviceSelectors.h"

namespace tessera {
namespace {

// Byte 0 is the report id 4, and bytes 1 and 2 hold the checksum low byte first. The sum covers
// the 61 bytes from 3 to 63 and leaves out the id and the checksum itself, so a lone command 1
// sums to 0x0001.
TEST(HidReport, ChecksumIsTheSumOfBytesThreeToSixtyThree) {
    struct Case {
        const char* name;
        HidReport report;
        std::uint8_t low, high;
    };
    HidReport commandOnly;
    commandOnly.command = 1;
    HidReport wraps;
    wraps.command = 0xFF;
    wraps.length = 0xFF;
    wraps.offset = 0xFFFF;
    wraps.status = 0xFF;
    wraps.payload.fill(0xFF);
    Case cases[] = {
        {"command 1 alone", commandOnly, 0x01, 0x00},
        {"every byte 0xFF", wraps, 0xC3, 0x3C},  // 61 x 255 = 15555 = 0x3CC3
    };
    for (const Case& c : cases) {
        const ReportBytes bytes = c.report.encode();
        EXPECT_EQ(bytes[0], 4) << c.name;
        EXPECT_EQ(bytes[1], c.low) << c.name;
        EXPECT_EQ(bytes[2], c.high) << c.name;
    }
}

TEST(HidReport, DecodeReadsWhatEncodeWrote) {
    HidReport report;
    report.command = 8;
    report.length = 42;
    report.offset = 0x0522;  // layer 2 x 378 + 336 = 1092
    report.status = 0x10;
    for (std::size_t i = 0; i < report.payload.size(); ++i) {
        report.payload[i] = static_cast<std::uint8_t>(i + 1);
    }
    const ReportBytes bytes = report.encode();
    // The offset is stored low byte first in bytes 5 and 6.
    EXPECT_EQ(bytes[5], 0x22);
    EXPECT_EQ(bytes[6], 0x05);

    const HidReport decoded = HidReport::decode(bytes);
    EXPECT_EQ(decoded.reportId, 4);
    // The decoded checksum is the stored one, and it must equal a fresh computation over the same
    // bytes.
    EXPECT_EQ(decoded.checksum, HidReport::computeChecksum(bytes));
    EXPECT_EQ(decoded.command, 8);
    EXPECT_EQ(decoded.length, 42);
    EXPECT_EQ(decoded.offset, 0x0522);
    EXPECT_EQ(decoded.status, 0x10);
    EXPECT_EQ(decoded.payload, report.payload);
}

TEST(AccessSum, AddsTableValuesToTheSeed) {
    const std::uint8_t bytes[] = {0, 1, 255};
    // A length of zero returns the seed unchanged. Each byte adds its table value to the running
    // 32-bit sum.
    EXPECT_EQ(accessSum(0x12345678u, bytes, 0), 0x12345678u);
    // table: 0 -> 91, 1 -> 248, 255 -> (255 x 157 + 91) mod 256 = 190
    EXPECT_EQ(accessSum(0, bytes, 3), 91u + 248u + 190u);
    // 0xFFFFFFFF + 91 overflows, leaving 90 modulo 2^32.
    EXPECT_EQ(accessSum(0xFFFFFFFFu, bytes, 1), 90u);  // wraps
}

TEST(AccessSum, RequestChainIsSelectorCallbackCodeThenData) {
    const NxSelector selector = DeviceSelectors::forIds(0x7E56, 0x0740).config;
    const SelectorBytes selectorData = selectorBytes(selector);
    // Vendor 0x7E56 and product 0x0740 appear low byte first at bytes 4 to 7 of the 16-byte
    // selector.
    const std::uint8_t expectedSelector[16] = {0x0F, 0,    0,    0,    0x56, 0x7E, 0x40, 0x07,
                                               0x00, 0xFF, 0x01, 0x00, 0,    0,    0,    0};
    EXPECT_TRUE(std::equal(selectorData.begin(), selectorData.end(), expectedSelector));

    const std::uint8_t data[] = {4, 9};
    const std::uint8_t codeBytes[] = {0x4C, 0x52, 0x54, 0x43};  // REQ_CTRL, little-endian
    const std::uint8_t noCallback[] = {0, 0, 0, 0};
    // Each step seeds the next: the seed, then the 16 selector bytes, then four zero bytes for the
    // null callback, then the code's four bytes, then the data.
    std::uint32_t expected = accessSum(NX_ACCESS_SEED, selectorData.data(), 16);
    expected = accessSum(expected, noCallback, 4);
    expected = accessSum(expected, codeBytes, 4);
    expected = accessSum(expected, data, 2);
    EXPECT_EQ(requestAccess(selector, nullptr, NX_REQ_CTRL, data, 2), expected);
}

TEST(DeviceSelectors, EnvironmentOverridesVendorAndProduct) {
    struct Case {
        const char* vendor;
        const char* product;
        std::uint16_t vendorId, productId;
    };
    // Values are read as 16-bit hex with or without "0x". Too large a value, a sign or a leading
    // blank keeps the default id, separately for vendor and product.
    const Case cases[] = {
        {nullptr, nullptr, 0x7E56, 0x0740},
        {"0x1234", "abcd", 0x1234, 0xABCD},
        {"nonsense", "0x12345", 0x7E56, 0x0740},  // invalid values keep the defaults
        {"-1", " 740", 0x7E56, 0x0740},           // no sign, no blanks
    };
    for (const Case& c : cases) {
        if (c.vendor)
            setenv("NEXLINK_VENDOR_ID", c.vendor, 1);
        else
            unsetenv("NEXLINK_VENDOR_ID");
        if (c.product)
            setenv("NEXLINK_PRODUCT_ID", c.product, 1);
        else
            unsetenv("NEXLINK_PRODUCT_ID");
        const DeviceSelectors selectors = DeviceSelectors::fromEnvironment();
        // All three selectors carry the same ids and match mask, while the consumer usage page and
        // the LED usage are fixed.
        for (const NxSelector& s : {selectors.config, selectors.consumer, selectors.led}) {
            EXPECT_EQ(s.vendorId, c.vendorId) << (c.vendor ? c.vendor : "unset");
            EXPECT_EQ(s.productId, c.productId) << (c.product ? c.product : "unset");
            EXPECT_EQ(s.matchMask, NX_MATCH_ALL);
        }
        EXPECT_EQ(selectors.consumer.usagePage, 0x000C);
        EXPECT_EQ(selectors.led.usage, 0x0006);
    }
    // Cleared so that later tests see the default ids.
    unsetenv("NEXLINK_VENDOR_ID");
    unsetenv("NEXLINK_PRODUCT_ID");
}

}  // namespace
}  // namespace tessera
