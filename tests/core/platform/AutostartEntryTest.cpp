// The autostart entry: where it lives, that turning it on and off writes and removes it,
// and that the program's path survives the desktop-entry quoting.

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "core/platform/AutostartEntry.h"

namespace tessera {
namespace {

// Returns the whole "Exec=..." line without its newline, or an empty string when no line starts
// with "Exec=". Because the search includes the preceding newline, a match on the very first line
// is not found. On a last line with no newline, end is npos, so the unsigned length wraps and
// substr takes the rest of the text.
std::string execLine(const std::string& text) {
    const auto start = text.find("\nExec=");
    if (start == std::string::npos) return {};
    const auto end = text.find('\n', start + 1);
    return text.substr(start + 1, end - start - 1);
}

// Each expected string is a C++ literal, so it holds one level of escaping less than it shows. For
// "/opt/$x/tessera" the file must read Exec="/opt/\\$x/tessera" /Start, while "/opt/100%/tessera"
// stays unquoted and only doubles the percent sign.
TEST(AutostartEntry, ExecLineQuotesWhatTheSessionWouldSplitOrExpand) {
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/lib/tessera/tessera", "Exec=/usr/lib/tessera/tessera /Start"},
        {"/home/a b/tessera", "Exec=\"/home/a b/tessera\" /Start"},
        {"/opt/$x/tessera", "Exec=\"/opt/\\\\$x/tessera\" /Start"},
        {"/opt/q\"t/tessera", "Exec=\"/opt/q\\\\\"t/tessera\" /Start"},
        {"/opt/back\\slash/tessera", "Exec=\"/opt/back\\\\\\\\slash/tessera\" /Start"},
        {"/opt/100%/tessera", "Exec=/opt/100%%/tessera /Start"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(execLine(AutostartEntry::text(c.program)), c.exec) << c.program;
    }
}

// Pointing XDG_CONFIG_HOME into the scratch folder keeps the test away from the real user's
// autostart folder. disable() on a missing entry counts as success.
TEST(AutostartEntry, LivesInTheUsersAutostartFolderAndComesAndGoes) {
    testing::ScratchFolder scratch;
    scratch.setEnv("XDG_CONFIG_HOME", scratch.path("cfg"));
    const AutostartEntry entry;
    EXPECT_EQ(entry.path(), scratch.path("cfg/autostart/org.tessera.Tessera.desktop"));

    EXPECT_FALSE(entry.enabled());
    EXPECT_TRUE(entry.disable()) << "nothing to remove is not a failure";
    ASSERT_TRUE(entry.enable("/usr/lib/tessera/tessera"));
    EXPECT_TRUE(entry.enabled());
    EXPECT_EQ(testing::ScratchFolder::read(entry.path()),
              AutostartEntry::text("/usr/lib/tessera/tessera"));
    EXPECT_TRUE(entry.disable());
    EXPECT_FALSE(entry.enabled());
}

// enable() has to fail cleanly here: it neither replaces the blocking file nor leaves an entry
// behind.
TEST(AutostartEntry, AFolderThatCannotBeMadeIsReported) {
    testing::ScratchFolder scratch;
    // A file where the autostart folder should be: no folder can be made there.
    scratch.write("cfg/autostart", "not a folder");
    scratch.setEnv("XDG_CONFIG_HOME", scratch.path("cfg"));
    const AutostartEntry entry;
    EXPECT_FALSE(entry.enable("/usr/bin/tessera"));
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(testing::ScratchFolder::read(scratch.path("cfg/autostart")), "not a folder");
}

}  // namespace
}  // namespace tessera
