// Lighting, report rate, colour pages and user modes against a real virtual keyboard,
// checked through its trace.

#include <algorithm>
#include <filesystem>

#include "DeviceLinkFixture.h"
#include "core/device/Commands.h"
#include "core/device/DeviceResult.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingArrival.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "core/lighting/LightingRestore.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"
#include "support/WireCommands.h"

namespace tessera::test {
namespace {

// Adds helpers to DeviceLinkFixture that take apart the virtual keyboard's trace, and a raw
// parameter write that bypasses the lighting models so a test can set the keyboard's memory
// directly. Profile p's record starts at 42 × p: brightness on profile 2 lands at 84 + 1 = 85, and
// report rate on profile 1 at 42 + 15 = 57.
class LightingWritesTest : public DeviceLinkFixture {
  protected:
    // Skips the eight bytes before a request's data and takes as many bytes as the request's
    // length says, so a three-byte colour write yields exactly those three bytes.
    std::vector<std::uint8_t> payload(const TraceLine& line) const {
        return {line.bytes.begin() + 8, line.bytes.begin() + 8 + lengthOf(line)};
    }
    // One framed transaction: begin, the writes, end. Returns the writes.
    std::vector<TraceLine> framedWrites() const {
        std::vector<TraceLine> sent = requests();
        EXPECT_GE(sent.size(), 2u);
        // With fewer than two requests, begin() + 1 could pass end() - 1, so an empty list is
        // returned and the callers' size assertions fail instead.
        if (sent.size() < 2) return {};
        EXPECT_EQ(sent.front().command(), kBegin);
        EXPECT_EQ(sent.back().command(), kEnd);
        return {sent.begin() + 1, sent.end() - 1};
    }
    // Built again on each call, pointing at the tessera program next to the tests, so each test
    // sees the same user folder layout the program uses.
    PathTable paths() const { return PathTable::forExecutable(programFolder() + "/tessera"); }
    void writeRaw(int offset, std::vector<std::uint8_t> bytes) {
        // Holding the sequence lock across begin, write and end keeps any other request on this
        // link out of the frame. Only the write's status is asserted.
        auto sequence = link->lockSequence();
        cmdBeginConfig(*link);
        ASSERT_EQ(cmdWriteParam(*link, bytes.data(), static_cast<std::uint8_t>(bytes.size()),
                                static_cast<std::uint16_t>(offset)),
                  kDeviceOk);
        cmdEndConfig(*link);
    }
};

TEST_F(LightingWritesTest, EachControlWritesItsFieldOfTheSelectedProfile) {
    struct Case {
        int profile;
        std::function<LightingTransaction(LightingPanelModel&)> action;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> writes;  // offset, bytes
    };
    // Expected writes are offset and bytes within the whole parameter area. For example, main
    // colour on profile 0 first writes 0 at field 4, because the state starts multi-coloured, and
    // then the three colour bytes at field 5.
    const Case cases[] = {
        {2, [](auto& m) { return m.onBrightnessSlider(3); }, {{85, {3}}}},
        {1, [](auto& m) { return m.onReportRate(2); }, {{57, {2}}}},
        {0,
         [](auto& m) { return m.onMainColourChosen(makeColour(0x10, 0x20, 0x30)); },
         {{4, {0}}, {5, {0x10, 0x20, 0x30}}}},
        {1, [](auto& m) { return m.selectEffect(2); }, {{42, {2}}, {46, {1}}}},
        {0, [](auto& m) { return m.onSpeedSlider(4); }, {{2, {0}}}},
    };
    for (const Case& c : cases) {
        // The trace is cleared and a fresh state is built for every case, since the expected
        // writes depend on the starting multiColour and speed values.
        vkbd->clearTrace();
        state.selectedProfile = c.profile;
        LightingState lighting;
        lighting.multiColour = true;
        lighting.speed = 2;
        LightingPanelModel model(lighting);
        EXPECT_EQ(c.action(model).send(*link), kDeviceOk);
        const std::vector<TraceLine> writes = framedWrites();
        // The writes are compared in order, so a reordering inside the transaction fails too.
        ASSERT_EQ(writes.size(), c.writes.size());
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].command(), kWriteParam);
            EXPECT_EQ(offsetOf(writes[i]), c.writes[i].first);
            EXPECT_EQ(payload(writes[i]), c.writes[i].second);
        }
    }
}

// Reading a sent transaction back: it holds; another client changed one of its fields
// meanwhile; the keyboard refuses the read. Only the fields it wrote count.
TEST_F(LightingWritesTest, SentFieldsAreReadBackToCheckThem) {
    state.selectedProfile = 1;
    const LightingTransaction sent =
        LightingTransaction().param(1, {3}).param(5, {0x10, 0x20, 0x30}).param(5, {0x40});
    ASSERT_EQ(sent.send(*link), kDeviceOk);
    EXPECT_EQ(sent.verify(*link), WriteCheck::Holds);
    // Offset 44 is field 2 of profile 1, which the transaction never wrote.
    writeRaw(42 + 2, {4});  // a field it did not write
    EXPECT_EQ(sent.verify(*link), WriteCheck::Holds);
    // Offset 48 held 0x20 from the transaction; 0x21 there makes the check fail.
    writeRaw(42 + 6, {0x21});
    EXPECT_EQ(sent.verify(*link), WriteCheck::Differs);
    // Every request of the check, each attempt, answered with status 0xFF.
    ASSERT_EQ(vkbd->ctl({"status", "ff", "20"}).exitCode, 0);
    EXPECT_EQ(sent.verify(*link), WriteCheck::Unreadable);
    // Faults are cleared so that the next verify is answered normally.
    vkbd->ctl({"clear-faults"});
    // Colour writes cannot be read back: nothing is read for them.
    vkbd->clearTrace();
    EXPECT_EQ(LightingTransaction().colours(5, {1, 2, 3}).verify(*link), WriteCheck::Holds);
    EXPECT_TRUE(requests().empty());
}

TEST_F(LightingWritesTest, EffectNineteenSendsNothing) {
    LightingState lighting;
    // The send still reports success although no request reaches the keyboard.
    EXPECT_EQ(LightingPanelModel(lighting).selectEffect(19).send(*link), kDeviceOk);
    EXPECT_TRUE(requests().empty());
}

TEST_F(LightingWritesTest, DefaultRecordWritesThirtyFiveBytesAndKeepsTheRest) {
    state.selectedProfile = 1;
    // Bytes 77 to 83 are the last seven of profile 1's 42-byte record, since profile 2 starts at
    // 84. The default record's 35 bytes from 42 end just before them.
    writeRaw(42 + 35, {1, 2, 3, 4, 5, 6, 7});
    vkbd->clearTrace();
    ASSERT_EQ(LightingPanelModel::defaultRecord().send(*link), kDeviceOk);
    const std::vector<TraceLine> writes = framedWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(offsetOf(writes[0]), 42);
    EXPECT_EQ(lengthOf(writes[0]), 35);

    LightingBlock block;
    ASSERT_EQ(block.read(*link), 0);
    const auto record = defaultRecordBytes();
    // The first 35 bytes of profile 1's record in the image must equal the default record byte for
    // byte.
    EXPECT_TRUE(std::equal(record.begin(), record.end(), block.image().begin() + 42));
    EXPECT_EQ(std::vector<std::uint8_t>(block.image().begin() + 77, block.image().begin() + 84),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(block.state().effect, 1);
    EXPECT_TRUE(block.state().multiColour);
}

TEST_F(LightingWritesTest, OutOfRangeBytesFromTheKeyboardAreClamped) {
    state.selectedProfile = 2;
    // Profile 2's record starts at 84, so these five bytes are its fields 15 to 19.
    writeRaw(84 + 15, {7, 0, 9, 5, 4});  // report rate, -, colour choice, byte 18, byte 19
    LightingBlock block;
    block.state().singleKeyTrigger = true;
    ASSERT_EQ(block.read(*link), 0);
    // A report rate of 7 is read as 3 and a colour choice of 9 as 0.
    EXPECT_EQ(block.state().reportRate, 3);
    EXPECT_EQ(block.state().colourChoice, 0);
    // The value set before the read survives because byte 19 = 4 is not taken as a trigger
    // setting.
    EXPECT_TRUE(block.state().singleKeyTrigger);  // byte 19 = 4 is ignored
}

TEST_F(LightingWritesTest, FailedRecordReadKeepsThatProfilesLastRecord) {
    // Offset 0 is profile 0's record, so effect is field 0 and brightness field 1.
    writeRaw(0, {5, 3});  // profile 0: effect 5, brightness 3
    LightingBlock block;
    ASSERT_EQ(block.read(*link), 0);
    ASSERT_EQ(block.state().effect, 5);
    // Every attempt of profile 0's read answered with status 0xFF; profiles 1 and 2 read.
    ASSERT_EQ(block.read(*link,
                         [&] {
                             ASSERT_EQ(vkbd->ctl({"status", "ff", "3"}).exitCode, 0);
                         }),
              0);
    const std::vector<TraceLine> trace = vkbd->trace();
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const TraceLine& l) {
                                return l.kind == '<' && l.command() == kReadParam &&
                                       l.status() == 0xFF;
                            }),
              3);
    // The image and the state keep what the earlier good read gave for profile 0.
    EXPECT_EQ(block.image()[0], 5);
    EXPECT_EQ(block.state().effect, 5);
    EXPECT_EQ(block.state().brightness, 3);
}

TEST_F(LightingWritesTest, PageUploadAndPaintingGoToTheSelectedProfilesPage) {
    ASSERT_TRUE(seedUserModeFiles(paths()));
    KeyColourModel colours(paths());
    state.selectedProfile = 1;
    ASSERT_EQ(colours.loadUserMode(1).send(*link), kDeviceOk);
    std::vector<TraceLine> writes = framedWrites();
    // Profile 1's page starts at 512 (512 × profile), in eight chunks of 54 bytes, 432 bytes in
    // all.
    ASSERT_EQ(writes.size(), 8u);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(writes[n].command(), kWriteColors);
        EXPECT_EQ(offsetOf(writes[n]), 512 + 54 * n);
        EXPECT_EQ(lengthOf(writes[n]), 54);
    }
    // The seeded file's last chunk holds only zeros.
    EXPECT_EQ(payload(writes[7]), std::vector<std::uint8_t>(54, 0));

    vkbd->clearTrace();
    // Painting one key sends a single three-byte write at that key's place in the selected
    // profile's page, not the whole page again.
    colours.setTool(1, 0);
    colours.setPaintColour(1, makeColour(9, 8, 7));
    ASSERT_EQ(colours.paintKey(1, kFnControlId, true).send(*link), kDeviceOk);
    writes = framedWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(offsetOf(writes[0]), 512 + 348);
    EXPECT_EQ(payload(writes[0]), (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST_F(LightingWritesTest, ArrivalReadLoadsTheUserModeInsideItsFrame) {
    ASSERT_TRUE(seedUserModeFiles(paths()));
    KeyColourModel colours(paths());
    LightingBlock block;
    ASSERT_EQ(readLightingOnArrival(*link, block, colours, paths().userIni), 0);
    // The second kBegin is the colour page's frame opened inside the read's own frame, which the
    // read's final kEnd closes.
    std::vector<int> expected{kReadInfo, kBegin, kBegin};
    expected.insert(expected.end(), 8, kWriteColors);
    expected.insert(expected.end(), {kEnd, kReadParam, kReadParam, kReadParam, kEnd});
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(colours.modeNames()[0], "WASD + Arrows");  // the shipped default file

    // The list is given to vkbd in hex, so 13 is effect 19. After this change the read sends no
    // colour page.
    ASSERT_EQ(vkbd->ctl({"info", "effects", "1,2,3,13"}).exitCode, 0);  // 19
    vkbd->clearTrace();
    ASSERT_EQ(readLightingOnArrival(*link, block, colours, paths().userIni), 0);
    EXPECT_EQ(commands(),
              (std::vector<int>{kReadInfo, kBegin, kReadParam, kReadParam, kReadParam, kEnd}));
    EXPECT_EQ(block.effectTable().effects(), (std::vector<int>{1, 2, 3, 19}));
}

TEST_F(LightingWritesTest, DefaultButtonRestoresTheUserModesBetweenEffectAndRecord) {
    ASSERT_TRUE(seedUserModeFiles(paths()));
    KeyColourModel colours(paths());
    // User mode 4 is selected for profile 0 so that the restore has a page to put back.
    colours.selectUserMode(0, 4);
    LightingBlock block;
    ASSERT_EQ(block.read(*link), 0);
    vkbd->clearTrace();
    // Each transaction is sent in the order returned. Send results are ignored and only the
    // command order is checked.
    for (const LightingTransaction& t : restoreLightingDefaults(block, colours, 0)) t.send(*link);
    // A frame with two parameter writes, the eight-chunk colour page, then a frame with one
    // parameter write.
    std::vector<int> expected{kBegin, kWriteParam, kWriteParam, kEnd, kBegin};
    expected.insert(expected.end(), 8, kWriteColors);
    expected.insert(expected.end(), {kEnd, kBegin, kWriteParam, kEnd});
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(UserModeFile::ofProfile(paths(), 0).presentMode(), 0);  // the default file again
}

TEST_F(LightingWritesTest, UnreadableInformationBlockLeavesTheStateAndAnEmptyList) {
    LightingBlock block;
    ASSERT_EQ(block.read(*link), 0);
    const int effect = block.state().effect;
    // All three attempts at the information read go unanswered.
    ASSERT_EQ(vkbd->ctl({"drop", "3"}).exitCode, 0);
    EXPECT_EQ(block.read(*link), -1);
    EXPECT_TRUE(block.effectTable().effects().empty());
    // The failed read leaves the earlier state alone, though the effect list is emptied.
    EXPECT_EQ(block.state().effect, effect);
}

// Runs tessera-cli as a separate process; its traffic still shows in the same vkbd trace.
class LightingCliTest : public LightingWritesTest {
  protected:
    CtlResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }
};

TEST_F(LightingCliTest, CommandsWriteOneTransactionEach) {
    struct Case {
        std::vector<std::string> args;
        int offset;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {{"--profile", "2", "lighting", "brightness", "4"}, 85, {4}},
        {{"--profile", "1", "report-rate", "2"}, 57, {2}},
        {{"lighting", "direction", "left"}, 3, {0xFF}},
        {{"lighting", "choice", "3"}, 17, {3}},
    };
    for (const Case& c : cases) {
        vkbd->clearTrace();
        const CtlResult result = cli(c.args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::vector<TraceLine> sent = requests();
        const auto write = std::find_if(sent.begin(), sent.end(), [](const TraceLine& l) {
            return l.command() == kWriteParam;
        });
        ASSERT_NE(write, sent.end()) << result.output;
        EXPECT_EQ(offsetOf(*write), c.offset);
        EXPECT_EQ(payload(*write), c.bytes);
        // Each command must send exactly one parameter write, not only put its value in the first.
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const TraceLine& l) { return l.command() == kWriteParam; }),
                  1);
    }

    vkbd->clearTrace();
    CtlResult result = cli({"--profile", "1", "lighting", "color", "ff8000"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<TraceLine> sent = requests();
    // The write's frame, then the frame that reads the record back.
    const auto first = std::find_if(sent.begin(), sent.end(),
                                    [](const TraceLine& l) { return l.command() == kWriteParam; });
    // These two guards keep first[-1] to first[5] inside the trace before they are read.
    ASSERT_GE(first - sent.begin(), 1);
    ASSERT_GE(sent.end() - first, 6);
    EXPECT_EQ(first[-1].command(), kBegin);
    // Offset 46 is profile 1's field 4, the multi-colour flag, written just before the colour
    // bytes at 47.
    EXPECT_EQ(offsetOf(first[0]), 46);
    EXPECT_EQ(payload(first[1]), (std::vector<std::uint8_t>{0xFF, 0x80, 0x00}));
    EXPECT_EQ(first[2].command(), kEnd);
    EXPECT_EQ(first[3].command(), kBegin);
    // The read back starts at 42, the start of profile 1's record.
    EXPECT_EQ(first[4].command(), kReadParam);
    EXPECT_EQ(offsetOf(first[4]), 42);
    EXPECT_EQ(first[5].command(), kEnd);

    result = cli({"--profile", "1", "lighting"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("color: ff8000"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("multicolor: off"), std::string::npos) << result.output;
    // Report rate 2 is still there from the second case of the loop above, which wrote it to
    // profile 1.
    EXPECT_NE(result.output.find("report-rate: 2"), std::string::npos) << result.output;
}

TEST_F(LightingCliTest, UserModeSendsTheProfilesPage) {
    vkbd->clearTrace();
    const CtlResult result = cli({"--profile", "2", "user-mode", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("user-mode: 3 Ocean"), std::string::npos) << result.output;
    const std::vector<TraceLine> sent = requests();
    const auto colourWrites = std::count_if(sent.begin(), sent.end(), [&](const TraceLine& l) {
        // Profile 2's page spans 1024 to 1535 (512 × 2 up to 512 × 3).
        return l.command() == kWriteColors && offsetOf(l) >= 1024 && offsetOf(l) < 1536;
    });
    EXPECT_EQ(colourWrites, 8);
    EXPECT_EQ(UserModeFile::ofProfile(paths(), 2).presentMode(), 3);
    // Only the chosen profile's user-mode file changes; profile 1's stays at mode 0.
    EXPECT_EQ(UserModeFile::ofProfile(paths(), 1).presentMode(), 0);
}

TEST_F(LightingCliTest, BadArgumentsAreUsageErrorsWithoutTraffic) {
    // Each of these is rejected from the arguments alone, before any request. For example,
    // brightness 5 and report rate 4 lie past the accepted range, and "12345" is one digit short
    // of a colour.
    const std::vector<std::vector<std::string>> cases = {
        {"lighting", "brightness", "5"},
        {"lighting", "brightness"},
        {"lighting", "speed", "x"},
        {"lighting", "direction", "sideways"},
        {"lighting", "color", "12345"},
        {"lighting", "color", "gg0000"},
        {"lighting", "multicolor", "1"},
        {"lighting", "choice", "4"},
        {"lighting", "sparkle", "1"},
        {"lighting", "default", "now"},
        {"report-rate", "4"},
        {"report-rate"},
        {"user-mode", "10"},
        {"lighting", "effect", "0"},
    };
    for (const auto& args : cases) {
        vkbd->clearTrace();
        const CtlResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(result.output.find("Usage"), std::string::npos) << result.output;
        EXPECT_TRUE(requests().empty());
    }
    // A number the keyboard does not offer is a failure, not bad usage.
    ASSERT_EQ(vkbd->ctl({"info", "effects", "1,2,3"}).exitCode, 0);
    // Effect 20 can only be judged against the keyboard's list, so it fails with exit code 1
    // rather than being reported as a usage error.
    EXPECT_EQ(cli({"lighting", "effect", "20"}).exitCode, 1);
    EXPECT_EQ(cli({"user-mode", "1"}).exitCode, 1);
}

}  // namespace
}  // namespace tessera::test
