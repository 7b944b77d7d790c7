/*
 * Drives one DeviceLink against the vkbd simulator and checks both its results and the raw
 * requests vkbd traced. A test typically arms a fault or delay with vkbd->ctl, clears the trace,
 * makes a call, then reads requests(), whose offsetOf and lengthOf take the offset from bytes 5–6
 * (little-endian) and the length from byte 4. Covered are framing to 64-byte reports, reply
 * truncation, retries, stray and late replies, chunked transfers, refusals that send nothing, a
 * vanishing keyboard and id overrides.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <numeric>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/device/DeviceResult.h"
#include "core/device/HidReport.h"
#include "nexlink/SimWire.h"

namespace tessera::test {
namespace {

using DeviceLinkTest = DeviceLinkFixture;

// Builds an unencoded report with only command, length and offset set; encode() turns it into the
// 64 wire bytes that the tests compare against what vkbd traced.
HidReport request(Command command, std::uint8_t length = 0, std::uint16_t offset = 0) {
    HidReport report;
    report.command = static_cast<std::uint8_t>(command);
    report.length = length;
    report.offset = offset;
    return report;
}

TEST_F(DeviceLinkTest, RequestsArePaddedOrCutToSixtyFourBytesWithTheirChecksum) {
    const ReportBytes info = request(Command::ReadInfo, 44).encode();
    // An 8-byte prefix and an 80-byte copy padded with 0xAA must both reach vkbd as exactly the 64
    // encoded bytes, so the link pads the short one, drops the long one's tail and gives both a
    // checksum vkbd accepts.
    std::vector<std::uint8_t> shortRequest(info.begin(), info.begin() + 8);
    std::vector<std::uint8_t> longRequest(info.begin(), info.end());
    longRequest.resize(80, 0xAA);  // beyond the report: must not be sent

    for (const auto* bytes : {&shortRequest, &longRequest}) {
        vkbd->clearTrace();
        ReportBytes reply{};
        // Preset to a value the link never reports here, so the check below proves the link stored
        // the reply size.
        std::uint32_t received = 99;
        ASSERT_EQ(link->sendAndWait(bytes->data(), bytes->size(), reply.data(), 64, &received),
                  kDeviceOk);
        EXPECT_EQ(received, 64u);
        EXPECT_EQ(reply[3], 3);
        EXPECT_EQ(reply[7], 0) << "vkbd accepted the checksum";
        const auto sent = requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(
            std::equal(info.begin(), info.end(), sent[0].bytes.begin(), sent[0].bytes.end()));
    }
}

TEST_F(DeviceLinkTest, ReplyIsCutToTheCapacity) {
    const ReportBytes info = request(Command::ReadInfo, 44).encode();
    ReportBytes whole{};
    std::uint32_t received = 0;
    ASSERT_EQ(link->sendAndWait(info.data(), info.size(), whole.data(), 64, &received), kDeviceOk);

    // Two bytes larger than the capacity passed below; their staying zero shows the copy stopped
    // at 10. The comparison relies on vkbd answering the same ReadInfo request identically both
    // times.
    std::array<std::uint8_t, 12> cut{};
    ASSERT_EQ(link->sendAndWait(info.data(), info.size(), cut.data(), 10, &received), kDeviceOk);
    EXPECT_EQ(received, 10u);
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + 10, whole.begin()));
    EXPECT_EQ(cut[10], 0) << "nothing written past the capacity";
    EXPECT_EQ(cut[11], 0);
}

TEST_F(DeviceLinkTest, FaultsAreRetriedThreeTimes) {
    // fault holds the vkbd ctl arguments; sendResult is what a raw sendAndWait returns,
    // commandResult what cmdReadInfo returns, attempts the identical requests vkbd sees. With
    // wrong-command 1 the second attempt succeeds (2 requests); with three status faults the raw
    // send still returns ok while cmdReadInfo turns the status into an error.
    struct Case {
        std::vector<std::string> fault;
        int sendResult;
        int commandResult;
        std::size_t attempts;
    };
    const Case cases[] = {
        {{"drop", "3"}, kDeviceTimeout, kDeviceTimeout, 3},
        {{"wrong-command", "3"}, kDeviceTimeout, kDeviceTimeout, 3},
        {{"wrong-command", "1"}, kDeviceOk, kDeviceOk, 2},
        {{"status", "fe", "3"}, kDeviceOk, kDeviceStatusFE, 3},
        {{"status", "ff", "3"}, kDeviceOk, kDeviceStatusFF, 3},
        {{"status", "ff", "2"}, kDeviceOk, kDeviceOk, 3},
    };
    const ReportBytes info = request(Command::ReadInfo, 44).encode();
    for (const Case& c : cases) {
        const std::string name = c.fault[0] + " " + c.fault.back();
        for (bool throughCommand : {false, true}) {
            // The fault is armed again for each path, and clear-faults removes any remainder
            // afterwards, so both paths start alike.
            ASSERT_EQ(vkbd->ctl(c.fault).exitCode, 0) << name;
            vkbd->clearTrace();
            int result = 0;
            if (throughCommand) {
                InfoBlockBytes block{};
                result = cmdReadInfo(*link, block);
                EXPECT_EQ(result, c.commandResult) << name;
            } else {
                ReportBytes reply{};
                std::uint32_t received = 0;
                result = link->sendAndWait(info.data(), info.size(), reply.data(), 64, &received);
                EXPECT_EQ(result, c.sendResult) << name;
                EXPECT_EQ(received, result == kDeviceOk ? 64u : 0u) << name;
            }
            const auto sent = requests();
            EXPECT_EQ(sent.size(), c.attempts) << name;
            for (const TraceLine& line : sent) EXPECT_EQ(line.bytes, sent[0].bytes) << name;
            vkbd->ctl({"clear-faults"});
        }
    }
}

TEST_F(DeviceLinkTest, LateReplyIsTakenByTheRetry) {
    // Both attempts' replies come 1100 ms late: the first one arrives while the retry waits.
    ASSERT_EQ(vkbd->ctl({"late", "44c", "2"}).exitCode, 0);  // 1100 ms
    InfoBlockBytes block{};
    ASSERT_EQ(cmdReadInfo(*link, block), kDeviceOk);
    EXPECT_EQ(block[8], 0x05);
    // The trace is read right after cmdReadInfo returns: two requests and one traced reply mean
    // the retry took the first request's late reply instead of waiting for its own.
    const auto trace = vkbd->trace();
    const auto replies =
        std::count_if(trace.begin(), trace.end(), [](const TraceLine& l) { return l.kind == '<'; });
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_EQ(replies, 1) << "returned with the first reply, before the retry's own";
}

// Another program that takes no lock reads the last chunk of layer 0 while the link waits
// (late) for its first chunk: every client receives every reply, and that one names the same
// command. Only the offset tells it apart; it must not fill the link's chunk.
TEST_F(DeviceLinkTest, AReplyForAnotherPlaceOfTheAreaIsNotTaken) {
    // A second client on vkbd's socket that speaks the SimWire framing directly; it sends Hello
    // before any report.
    const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, vkbd->socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto sendFrame = [other](simwire::FrameType type, const std::uint8_t* data,
                                   std::size_t size) {
        const auto frame = simwire::encodeFrame(type, data, size);
        return ::send(other, frame.data(), frame.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(frame.size());
    };
    ASSERT_TRUE(sendFrame(simwire::FrameType::Hello, nullptr, 0));

    std::uint8_t expected[kLayerBytes];
    ASSERT_EQ(cmdReadKeymap(*link, expected, 0), kDeviceOk);
    vkbd->clearTrace();
    ASSERT_EQ(vkbd->ctl({"late", "384", "1"}).exitCode, 0);  // 900 ms, within the wait
    std::uint8_t layer[kLayerBytes] = {};
    auto reading = std::async(std::launch::async, [&] { return cmdReadKeymap(*link, layer, 0); });
    // Waiting for the link's ReadKeymap in the trace ensures the foreign request goes out while
    // the link already waits for its reply.
    ASSERT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const TraceLine& l) {
            return l.kind == '>' && l.command() == static_cast<int>(Command::ReadKeymap);
        });
    }));
    // Offset 336 and length 42 are the seventh chunk of a 378-byte layer (6 × 56 = 336, 378 − 336
    // = 42), matching the chunking checked in the next test.
    const ReportBytes lastChunk = request(Command::ReadKeymap, 42, 336).encode();
    ASSERT_TRUE(sendFrame(simwire::FrameType::Report, lastChunk.data(), lastChunk.size()));
    EXPECT_EQ(reading.get(), kDeviceOk);
    EXPECT_TRUE(std::equal(std::begin(layer), std::end(layer), std::begin(expected)));
    ::close(other);
}

TEST_F(DeviceLinkTest, LayersMoveInSevenChunksAndLayerThreeSendsNothing) {
    std::uint8_t layer[378];
    // Values 1, 2, … wrap to 0 after 255, so each chunk starts with a different byte that the data
    // check below tells apart.
    std::iota(std::begin(layer), std::end(layer), std::uint8_t{1});
    {
        // Holding the sequence lock keeps begin, the seven write chunks and end together on the
        // wire.
        auto sequence = link->lockSequence();
        ASSERT_EQ(cmdBeginConfig(*link), kDeviceOk);
        ASSERT_EQ(cmdWriteKeymap(*link, layer, 2), kDeviceOk);
        ASSERT_EQ(cmdEndConfig(*link), kDeviceOk);
    }
    std::uint8_t back[378] = {};
    ASSERT_EQ(cmdReadKeymap(*link, back, 2), kDeviceOk);
    EXPECT_TRUE(std::equal(std::begin(layer), std::end(layer), std::begin(back)));

    const auto sent = requests();
    // Begin, seven writes, end, then seven reads: writes sit at indices 1–7, reads at 9–15. For
    // layer 2 the offsets run 756, 812, … 1092, and the last chunk carries 42 bytes.
    ASSERT_EQ(sent.size(), 1u + 7u + 1u + 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        for (const TraceLine& chunk : {sent[1 + i], sent[9 + i]}) {
            EXPECT_EQ(offsetOf(chunk), 2 * 378 + static_cast<int>(i) * 56);
            EXPECT_EQ(lengthOf(chunk), i < 6 ? 56 : 42);
        }
        EXPECT_EQ(sent[1 + i].bytes[8], layer[i * 56]);
    }

    vkbd->clearTrace();
    // Layer 3 is refused before any request is built, for writes and reads alike.
    EXPECT_EQ(cmdWriteKeymap(*link, layer, 3), kDeviceBadLayer);
    EXPECT_EQ(cmdReadKeymap(*link, back, 3), kDeviceBadLayer);
    EXPECT_TRUE(requests().empty());
}

TEST_F(DeviceLinkTest, MacroTransfersAndColourOffsets) {
    struct Case {
        std::uint32_t count;
        std::vector<int> lengths;
    };
    // Up to 56 bytes fit one chunk; 112 needs two full chunks and 113 a third holding one byte.
    const Case cases[] = {{16, {16}}, {112, {56, 56}}, {113, {56, 56, 1}}};
    std::vector<std::uint8_t> stream(113);
    std::iota(stream.begin(), stream.end(), std::uint8_t{7});
    for (const Case& c : cases) {
        auto sequence = link->lockSequence();
        // Begin is sent before the trace is cleared, so the trace holds the write chunks, the read
        // chunks and end: 2 × chunks + 1 requests, writes first.
        cmdBeginConfig(*link);
        vkbd->clearTrace();
        ASSERT_EQ(cmdWriteMacro(*link, stream.data(), c.count), kDeviceOk) << c.count;
        std::vector<std::uint8_t> back(c.count);
        ASSERT_EQ(cmdReadMacro(*link, back.data(), c.count), kDeviceOk) << c.count;
        cmdEndConfig(*link);
        const auto sent = requests();
        ASSERT_EQ(sent.size(), 2 * c.lengths.size() + 1) << c.count;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(lengthOf(sent[i]), c.lengths[i]) << c.count;
            EXPECT_EQ(offsetOf(sent[i]), static_cast<int>(i) * 56) << c.count;
        }
    }
    vkbd->clearTrace();
    EXPECT_EQ(cmdWriteMacro(*link, stream.data(), 0), kDeviceOk);
    EXPECT_TRUE(requests().empty());

    // The colour page follows the selected profile at the moment of the call.
    const std::uint8_t rgb[3] = {0x10, 0x20, 0x30};
    // Set before the call because the page offset is computed from it: data offset 125 becomes
    // request offset 1399, so profile 2's page starts 1274 into the area.
    state.selectedProfile = 2;
    {
        auto sequence = link->lockSequence();
        cmdBeginConfig(*link);
        EXPECT_EQ(cmdWriteColors(*link, rgb, 3, 125), kDeviceOk);
        cmdEndConfig(*link);
    }
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(offsetOf(sent[1]), 1399);
    EXPECT_EQ(lengthOf(sent[1]), 3);

    vkbd->clearTrace();
    // 57 bytes exceeds the 56-byte chunk, and 171 plus 3 bytes runs past the page; all three are
    // refused with no request sent.
    const std::uint8_t tooLong[57] = {};
    EXPECT_EQ(cmdWriteColors(*link, tooLong, 57, 0), kDeviceRefused);
    EXPECT_EQ(cmdWriteParam(*link, tooLong, 57, 0), kDeviceRefused);
    EXPECT_EQ(cmdWriteColors(*link, rgb, 3, 171), kDeviceRefused) << "past the page";
    EXPECT_TRUE(requests().empty());
}

TEST_F(DeviceLinkTest, WithoutAKeyboardNothingIsSent) {
    ASSERT_EQ(vkbd->ctl({"unplug"}).exitCode, 0);
    ASSERT_TRUE(waitForCount(0));
    vkbd->clearTrace();
    const ReportBytes info = request(Command::ReadInfo, 44).encode();
    ReportBytes reply{};
    // Preset nonzero to show that a missing keyboard also resets received to 0.
    std::uint32_t received = 7;
    EXPECT_EQ(link->sendAndWait(info.data(), info.size(), reply.data(), 64, &received),
              kDeviceNone);
    EXPECT_EQ(received, 0u);
    InfoBlockBytes block{};
    EXPECT_EQ(cmdReadInfo(*link, block), kDeviceNone);
    EXPECT_TRUE(requests().empty());
}

TEST_F(DeviceLinkTest, KeyboardVanishingMidTransactionEndsItAndTheLinkRecovers) {
    ASSERT_EQ(vkbd->ctl({"late", "1388", "1"}).exitCode, 0);  // 5000 ms
    auto pending = std::async(std::launch::async, [this] {
        InfoBlockBytes block{};
        return cmdReadInfo(*link, block);
    });
    ASSERT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const TraceLine& l) { return l.kind == '>'; });
    }));
    vkbd->kill();
    const int result = pending.get();
    // Depending on when the kill is noticed, the link reports the closed connection or its own
    // timeout; either ends the transaction.
    EXPECT_TRUE(result == kDeviceRefused || result == kDeviceTimeout) << result;

    // The same link succeeds after vkbd restarts, so it reconnects without being recreated.
    ASSERT_TRUE(vkbd->start());
    ASSERT_TRUE(waitForCount(1));
    InfoBlockBytes block{};
    EXPECT_EQ(cmdReadInfo(*link, block), kDeviceOk);
}

// Another hardware revision: with the id override the library finds the keyboard under the
// ids the program's selectors name, and only under them.
class DeviceIdOverrideTest : public DeviceLinkFixture {
  protected:
    // Set before the base SetUp starts vkbd and binds the library, so both see them; "abcd"
    // without a prefix is still read as hex, as the 0xABCD below expects.
    void SetUp() override {
        env.set("NEXLINK_VENDOR_ID", "0x1234");
        env.set("NEXLINK_PRODUCT_ID", "abcd");
        DeviceLinkFixture::SetUp();
    }
};

TEST_F(DeviceIdOverrideTest, LibraryAndProgramAgreeOnTheOverriddenIds) {
    const DeviceSelectors selectors = DeviceSelectors::fromEnvironment();
    EXPECT_EQ(selectors.config.vendorId, 0x1234);
    EXPECT_EQ(selectors.config.productId, 0xABCD);
    const ReportBytes info = request(Command::ReadInfo, 44).encode();
    ReportBytes reply{};
    std::uint32_t received = 0;
    ASSERT_EQ(link->sendAndWait(info.data(), info.size(), reply.data(), 64, &received), kDeviceOk);
    EXPECT_EQ(reply[3], 3);

    link.reset();  // one link at a time
    // A link whose selectors name other ids finds no keyboard, so only the overridden ids match.
    DeviceLink defaultIds(binding.api, state, DeviceSelectors::forIds(0x7E56, 0x0740));
    EXPECT_EQ(defaultIds.queryDeviceCount(), 0);
}

}  // namespace
}  // namespace tessera::test
