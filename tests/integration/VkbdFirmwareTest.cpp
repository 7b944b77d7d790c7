// The virtual keyboard's firmware rules, faults, memory and state file, seen through the
// real libnexlink.so and `vkbd ctl`.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "support/SimKeyboard.h"
#include "support/WireCommands.h"

namespace tessera::test {
namespace {

class VkbdFirmwareTest : public SimKeyboard {
  protected:
    // Returns the reply's status byte (byte 7), or -1 when no reply came, a value no status byte
    // can take.
    int status(const Report& request) {
        const auto reply = transact(request);
        return reply ? (*reply)[7] : -1;
    }
    // Reads one parameter byte, which the reply carries at byte 8. A missing reply is recorded
    // with EXPECT so the test goes on, and 0 is returned in its place.
    std::uint8_t paramByte(std::uint16_t offset) {
        const auto reply = transact(NexlinkLibrary::report(kReadParam, 1, offset));
        EXPECT_TRUE(reply);
        return reply ? (*reply)[8] : 0;
    }
};

TEST_F(VkbdFirmwareTest, StatusOfBadRequests) {
    Report badChecksum = NexlinkLibrary::report(kReadInfo, 44, 0);
    // Flipping one bit of byte 1 after the report was built makes the request fail its checksum
    // while everything else stays well formed.
    badChecksum[1] ^= 0x01;
    struct Case {
        const char* name;
        Report request;
        int status;
    };
    // The read rule is not a plain end check: a 56-byte read from 84 runs to 140 and is accepted,
    // while a 1-byte read starting at 126 is refused.
    const std::vector<Case> cases = {
        {"bad checksum", badChecksum, 0xFE},
        {"parameter write outside a frame", NexlinkLibrary::report(kWriteParam, 1, 0, {3}), 0xFE},
        {"key-map write outside a frame", NexlinkLibrary::report(kWriteKeymap, 1, 0, {0}), 0xFE},
        {"macro write outside a frame", NexlinkLibrary::report(kWriteMacro, 1, 0, {0}), 0xFE},
        {"colour write outside a frame", NexlinkLibrary::report(kWriteColors, 3, 0, {1, 2, 3}),
         0xFE},
        {"information write without a frame", NexlinkLibrary::report(kWriteInfo, 44, 0), 0},
        {"unknown command", NexlinkLibrary::report(11, 0, 0), 0xFF},
        {"read past the parameter area", NexlinkLibrary::report(kReadParam, 1, 126), 0xFF},
        {"read of the last record's whole window", NexlinkLibrary::report(kReadParam, 56, 84), 0},
        {"read past the default layer", NexlinkLibrary::report(kReadDefaultKeymap, 1, 378), 0xFF},
        {"read past the macro area", NexlinkLibrary::report(kReadMacro, 16, 4096), 0xFF},
        {"length above 56", NexlinkLibrary::report(kReadInfo, 57, 0), 0xFF},
    };
    // Each failure carries the case's name, because all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(status(c.request), c.status) << c.name;

    // Inside a frame: a write reaching past its area is 0xFF, the same write inside it is 0.
    ASSERT_EQ(status(NexlinkLibrary::report(kBegin, 0, 0)), 0);
    // Colour writes must fit wholly: 1534 + 3 = 1537 reaches past the area, 1533 + 3 = 1536 ends
    // on it.
    EXPECT_EQ(status(NexlinkLibrary::report(kWriteColors, 3, 1534, {1, 2, 3})), 0xFF);
    EXPECT_EQ(status(NexlinkLibrary::report(kWriteColors, 3, 1533, {1, 2, 3})), 0);
    // Parameter writes follow the same rule: 125 + 2 = 127 is refused, although byte 125 alone is
    // inside.
    EXPECT_EQ(status(NexlinkLibrary::report(kWriteParam, 2, 125, {1, 1})), 0xFF);
    // Ends the frame so that the one accepted colour write commits and no frame stays open.
    EXPECT_EQ(status(NexlinkLibrary::report(kEnd, 0, 0)), 0);
}

TEST_F(VkbdFirmwareTest, ReplyCopiesLengthAndOffset) {
    const auto reply = transact(NexlinkLibrary::report(kReadParam, 7, 0x0055));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[3], kReadParam);
    EXPECT_EQ((*reply)[4], 7);
    EXPECT_EQ((*reply)[5], 0x55);
    EXPECT_EQ((*reply)[6], 0x00);
}

TEST_F(VkbdFirmwareTest, WritesTakeEffectAtTheEndOfTheFrame) {
    // Records are 42 bytes apart (profile 2 starts at 84, as the dump below shows), so profile 2's
    // brightness is at 85.
    const std::uint16_t brightnessOfProfile2 = 2 * 42 + 1;
    EXPECT_EQ(paramByte(brightnessOfProfile2), 2);
    ASSERT_EQ(status(NexlinkLibrary::report(kBegin, 0, 0)), 0);
    ASSERT_EQ(status(NexlinkLibrary::report(kWriteParam, 1, brightnessOfProfile2, {4})), 0);
    // Writes inside an open frame are staged; reads still see the committed value 2 until kEnd.
    EXPECT_EQ(paramByte(brightnessOfProfile2), 2) << "reads return committed data";
    ASSERT_EQ(status(NexlinkLibrary::report(kEnd, 0, 0)), 0);
    EXPECT_EQ(paramByte(brightnessOfProfile2), 4);
    const CtlResult dump = vkbd->ctl({"dump", "params"});
    // The dump shows the committed record, with the new 04 as its second byte.
    EXPECT_NE(dump.output.find("params profile 2 (offset 84):\n  0000: 01 04 02"),
              std::string::npos)
        << dump.output;

    // A frame that is never ended (the keyboard pulled out) changes nothing.
    ASSERT_EQ(status(NexlinkLibrary::report(kBegin, 0, 0)), 0);
    ASSERT_EQ(status(NexlinkLibrary::report(kWriteParam, 1, brightnessOfProfile2, {0})), 0);
    // Pulling the keyboard while the frame is open must throw away the staged write of 0.
    ASSERT_EQ(vkbd->ctl({"unplug"}).exitCode, 0);
    ASSERT_EQ(vkbd->ctl({"plug"}).exitCode, 0);
    // Waits until the library reports exactly one keyboard again, so the requests below go to the
    // plugged-in keyboard.
    ASSERT_TRUE(log.waitFor(
        [](const Notification& n) { return n.kind == NX_NOTIFY_COUNT && n.count == 1; }));
    // A write outside a frame gives 0xFE, which shows the reconnect closed the earlier frame
    // instead of keeping it open.
    EXPECT_EQ(status(NexlinkLibrary::report(kWriteParam, 1, 0, {0})), 0xFE) << "frame dropped";
    EXPECT_EQ(paramByte(brightnessOfProfile2), 4);
}

TEST_F(VkbdFirmwareTest, FreshKeyboardMemory) {
    // Reads profile 1's record at offset 42; only its first nine bytes are compared.
    const auto record = transact(NexlinkLibrary::report(kReadParam, 56, 42));
    ASSERT_TRUE(record);
    const std::vector<std::uint8_t> defaultRecord = {1, 2, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_TRUE(std::equal(defaultRecord.begin(), defaultRecord.end(), record->begin() + 8));
    const auto macro = transact(NexlinkLibrary::report(kReadMacro, 16, 0));
    ASSERT_TRUE(macro);
    // Expected first eight bytes of the macro area on a fresh keyboard.
    const std::vector<std::uint8_t> emptyStream = {0xAA, 0x55, 16, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(emptyStream.begin(), emptyStream.end(), macro->begin() + 8));
    const auto layer = transact(NexlinkLibrary::report(kReadDefaultKeymap, 56, 0));
    ASSERT_TRUE(layer);
    // Default key-map entries are three bytes wide, so position 8 starts at data byte 8 * 3 = 24.
    EXPECT_EQ((*layer)[8 + 8 * 3], 0x02) << "position 8 holds Esc";
    EXPECT_EQ((*layer)[8 + 8 * 3 + 2], 0x29);
}

TEST_F(VkbdFirmwareTest, FaultsChangeTheNextReplies) {
    // drop: the request is traced but gets no reply; the next one is answered again.
    ASSERT_EQ(vkbd->ctl({"drop", "1"}).exitCode, 0);
    // A short 300 ms wait, because this request is the one that is dropped and will never be
    // answered.
    EXPECT_FALSE(
        transact(NexlinkLibrary::report(kReadInfo, 44, 0), std::chrono::milliseconds(300)));
    EXPECT_TRUE(transact(NexlinkLibrary::report(kReadInfo, 44, 0)));

    ASSERT_EQ(vkbd->ctl({"wrong-command", "1"}).exitCode, 0);
    auto reply = transact(NexlinkLibrary::report(kReadInfo, 44, 0));
    ASSERT_TRUE(reply);
    // The wrong-command fault answers, but with a command byte that differs from the request's.
    EXPECT_NE((*reply)[3], kReadInfo);

    // Each status fault covers the next two replies; the third one is back to 0.
    for (const auto& [name, value] : {std::pair{"ff", 0xFF}, std::pair{"fe", 0xFE}}) {
        ASSERT_EQ(vkbd->ctl({"status", name, "2"}).exitCode, 0);
        EXPECT_EQ(status(NexlinkLibrary::report(kReadInfo, 44, 0)), value) << name;
        EXPECT_EQ(status(NexlinkLibrary::report(kReadInfo, 44, 0)), value) << name;
        EXPECT_EQ(status(NexlinkLibrary::report(kReadInfo, 44, 0)), 0) << name;
    }

    // late delays the next reply only; latency every reply until it is set back.
    for (const auto& fault :
         {std::vector<std::string>{"late", "190"}, std::vector<std::string>{"latency", "190"}}) {
        ASSERT_EQ(vkbd->ctl(fault).exitCode, 0);
        // Two requests per fault: for late only the first is checked for delay, for latency both
        // are.
        for (int i = 0; i < 2; ++i) {
            const auto sent = std::chrono::steady_clock::now();
            EXPECT_TRUE(transact(NexlinkLibrary::report(kReadInfo, 44, 0)));
            const bool delayed =
                std::chrono::steady_clock::now() - sent >= std::chrono::milliseconds(400);
            if (i == 0 || fault[0] == "latency") {
                EXPECT_TRUE(delayed) << fault[0] << " " << i;
            }
        }
    }
    // Sets latency back to 0 so that it does not slow the requests that follow.
    ASSERT_EQ(vkbd->ctl({"latency", "0"}).exitCode, 0);

    ASSERT_EQ(vkbd->ctl({"drop", "5"}).exitCode, 0);
    // clear-faults cancels the five pending drops, so the next request is answered.
    ASSERT_EQ(vkbd->ctl({"clear-faults"}).exitCode, 0);
    EXPECT_TRUE(transact(NexlinkLibrary::report(kReadInfo, 44, 0)));

    const auto lines = vkbd->trace();
    int requests = 0, replies = 0;
    for (const auto& l : lines) {
        requests += l.kind == '>';
        replies += l.kind == '<';
    }
    // Of all requests in the trace, only the one dropped at the start of this test has no reply.
    EXPECT_EQ(requests, replies + 1) << "only the dropped reply is missing";
}

TEST_F(VkbdFirmwareTest, ControlCommandsChangeTheInformationBlock) {
    // Numbers are hex, with or without 0x (a leading 0 does not make them octal).
    for (const auto& args : std::vector<std::vector<std::string>>{{"info", "firmware", "0103"},
                                                                  {"info", "capacity", "0x1"},
                                                                  {"info", "effects", "1,2,14"},
                                                                  {"info", "active", "2"}})
        ASSERT_EQ(vkbd->ctl(args).exitCode, 0) << args[1];
    // Firmware "0103" is stored low byte first: byte 8 is 0x03 and byte 9 is 0x01. Effect "14" is
    // hex and comes back as 20.
    const auto info = transact(NexlinkLibrary::report(kReadInfo, 44, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[8 + 8], 0x03);
    EXPECT_EQ((*info)[8 + 9], 0x01);
    EXPECT_EQ((*info)[8 + 10], 2);
    EXPECT_EQ((*info)[8 + 11], 1);
    EXPECT_EQ((*info)[8 + 12], 1);
    EXPECT_EQ((*info)[8 + 14], 20);
    EXPECT_EQ((*info)[8 + 15], 0);
    // Capacity 0x1 gives a 128-byte macro area, so a read starting at 128 is past it.
    EXPECT_EQ(status(NexlinkLibrary::report(kReadMacro, 16, 128)), 0xFF) << "128-byte area";

    // Each rejected argument exits with 2: profile 3 where 2 is accepted, an empty list element, a
    // sign, a bare 0x, an unknown dump target, an unknown command.
    for (const auto& args : std::vector<std::vector<std::string>>{{"info", "active", "3"},
                                                                  {"info", "effects", "1,,2"},
                                                                  {"consumer", "xyz"},
                                                                  {"drop", "-1"},
                                                                  {"drop", "0x"},
                                                                  {"latency", "+5"},
                                                                  {"dump", "everything"},
                                                                  {"fly"}})
        EXPECT_EQ(vkbd->ctl(args).exitCode, 2) << args[0];
}

TEST_F(VkbdFirmwareTest, InformationWriteChangesOnlyTheActiveProfile) {
    auto info = transact(NexlinkLibrary::report(kReadInfo, 44, 0));
    ASSERT_TRUE(info);
    // Copies the 44-byte information block from byte 8 of the reply, so the write sends back
    // everything unchanged except the two bytes edited below.
    std::vector<std::uint8_t> block(info->begin() + 8, info->begin() + 8 + 44);
    block[10] = 1;
    block[8] = 0x99;  // the firmware version is the keyboard's own
    ASSERT_EQ(status(NexlinkLibrary::report(kWriteInfo, 44, 0, block)), 0);
    info = transact(NexlinkLibrary::report(kReadInfo, 44, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[8 + 10], 1);
    // The 0x99 written into byte 8 is ignored, and the keyboard's firmware byte 0x05 remains.
    EXPECT_EQ((*info)[8 + 8], 0x05);
    block[10] = 3;
    // Active profile 3 is out of range and the whole write is refused with 0xFF.
    EXPECT_EQ(status(NexlinkLibrary::report(kWriteInfo, 44, 0, block)), 0xFF);
}

TEST_F(VkbdFirmwareTest, MemorySurvivesARestart) {
    ASSERT_EQ(status(NexlinkLibrary::report(kBegin, 0, 0)), 0);
    ASSERT_EQ(status(NexlinkLibrary::report(kWriteParam, 1, 15, {3})), 0);
    ASSERT_EQ(status(NexlinkLibrary::report(kEnd, 0, 0)), 0);
    ASSERT_EQ(vkbd->ctl({"info", "active", "1"}).exitCode, 0);
    // A full stop and start of the keyboard process, unlike the unplug above.
    ASSERT_EQ(vkbd->stop(), 0);
    ASSERT_TRUE(vkbd->start()) << vkbd->startError();
    // Waits for the restarted keyboard to be seen again before reading from it.
    ASSERT_TRUE(log.waitFor(
        [](const Notification& n) { return n.kind == NX_NOTIFY_COUNT && n.count == 1; }));
    // Both the committed parameter and the active profile set through ctl must come back from the
    // keyboard's stored state.
    EXPECT_EQ(paramByte(15), 3);
    const auto info = transact(NexlinkLibrary::report(kReadInfo, 44, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[8 + 10], 1);
}

TEST(VkbdStateFileTest, DamagedStateFileIsRefusedAndKept) {
    IsolatedEnvironment env;
    const std::string state = env.dir().file("vkbd.state");
    { std::ofstream(state) << "not a keyboard"; }
    VkbdProcess vkbd(env.root());
    // The keyboard refuses to run on that state file.
    EXPECT_FALSE(vkbd.running());
    std::ifstream in(state);
    // The file still holds exactly the text written above.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a keyboard");
}

}  // namespace
}  // namespace tessera::test
