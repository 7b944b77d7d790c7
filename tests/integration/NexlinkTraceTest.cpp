// NEXLINK_TRACE: the library's own trace of what it sends and receives, compared with vkbd's
// trace of the same traffic seen from the other end of the wire.

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SimKeyboard.h"

namespace tessera::test {
namespace {

// Reads a file line by line; a file that cannot be opened yields an empty vector.
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class NexlinkTraceTest : public SimKeyboard {
  protected:
    // NEXLINK_TRACE must be in the environment before the base SetUp runs, so everything that
    // setup starts sees it.
    void SetUp() override {
        env.set("NEXLINK_TRACE", tracePath());
        SimKeyboard::SetUp();
    }
    std::string tracePath() const { return env.root() + "/nexlink.trace"; }
};

TEST_F(NexlinkTraceTest, LibraryTraceMatchesVkbdsTraceLineByLine) {
    // Both traces are emptied first, so each holds only the traffic produced below.
    vkbd->clearTrace();
    std::ofstream(tracePath(), std::ios::trunc).close();

    ASSERT_TRUE(transact(NexlinkLibrary::report(3, 44, 0)));
    ASSERT_GT(nx->statusWrite(NexlinkLibrary::ledSelector(), NotificationLog::callback, NX_REQ_LED,
                              {5, 2}),
              0);
    // Waiting for vkbd's 'L' line keeps the LED write ahead of the consumer code in both traces.
    ASSERT_TRUE(vkbd->waitForTrace([](const std::vector<TraceLine>& lines) {
        return !lines.empty() && lines.back().kind == 'L';
    }));
    ASSERT_EQ(vkbd->ctl({"consumer", "02FF"}).exitCode, 0);
    ASSERT_TRUE(log.waitFor([](const Notification& n) { return n.code == NX_REQ_CONS; }));
    ASSERT_EQ(vkbd->ctl({"unplug"}).exitCode, 0);
    ASSERT_TRUE(log.waitFor(
        [](const Notification& n) { return n.kind == NX_NOTIFY_COUNT && n.count == 0; }));

    // Each line: a UTC time stamp ("2026-12-15T10:31:02.123456Z"), a blank, vkbd's line.
    const std::string pattern = "dddd-dd-ddTdd:dd:dd.ddddddZ ";
    // In the pattern each 'd' stands for one digit and every other character must match exactly;
    // its 28 characters are then stripped, leaving vkbd's own line.
    std::vector<std::string> library;
    for (const std::string& line : linesOf(tracePath())) {
        // Greater, not equal, so a line holding only the time stamp and the blank fails.
        ASSERT_GT(line.size(), pattern.size()) << line;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            // Cast to unsigned char so std::isdigit never receives a negative char.
            const bool fits = pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i]))
                                                : line[i] == pattern[i];
            ASSERT_TRUE(fits) << line;
        }
        library.push_back(line.substr(pattern.size()));
    }
    const std::vector<std::string> wire = linesOf(vkbd->tracePath());
    ASSERT_EQ(wire.size(), 5u) << "request, reply, LED, consumer code, presence";
    // After stripping, the two traces must match line for line and in the same order.
    EXPECT_EQ(library, wire);
}

}  // namespace
}  // namespace tessera::test
