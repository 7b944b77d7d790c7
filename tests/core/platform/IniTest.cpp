/*
 * Checks the INI reader and writer and the file helpers they rely on. One fixture, written in six
 * encodings, is read both per call through iniRead and iniLookup and once through IniDocument, and
 * both paths must give the same answers. The write cases compare the whole file byte for byte
 * after one change, and refused writes must leave the file as it was. The FileIo tests cover
 * atomic replacement under a failing write, permissions and symlinks, removal of temporary files
 * left by killed saves, and the plain read, exists and make-folder calls.
 */
#include "core/platform/Ini.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "ScratchFolder.h"
#include "core/platform/FileIo.h"
#include "core/platform/IniDocument.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

// Every rule of the reader in one small file.
constexpr std::string_view kFixture =
    "stray=before any section\n"
    "[Main]\n"
    "; Comment=not a key\n"
    "# Hash=not a key either\n"
    "  Name =  Value with blanks \t\n"
    "name=second of the same key\n"
    "Empty=\n"
    "Quoted=\" padded \"\n"
    "Single='x'\n"
    "Half=\"x\n"
    "Cut=abcdef\n"
    "Wide=\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\n"  // three Chinese characters
    "Mixed=a\xC3\xA9z\n"
    "Semi=a;b\n"
    "Eq=a=b\n"
    "\n"
    "  \t\n"
    "AfterBlank=still in [Main]\n"
    "[main]\n"
    "Other=only in the second [main]\n"
    "[ Next ]\n"
    "Key=next\n"
    "[Open\n"
    "Key=in a section without its bracket\n";

// One query against the fixture. capacity is the buffer size the result must fit into, and one
// place of it is kept for the terminator.
struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    std::size_t capacity;
    const char* expected;
};

// capacity counts characters, not bytes, and a cut never splits one. With capacity 3 on Wide, two
// of the three characters fit, six bytes in all. With capacity 4 on Cut, "abc" fits, and
// capacities 1 and 0 both give an empty string.
const ReadCase kReadCases[] = {
    {"MAIN", "NAME", "d", 260, "Value with blanks"},  // case, trim, first match
    {"Main", "Empty", "d", 260, ""},                  // empty stays empty
    {"Main", "Missing", "fallback", 260, "fallback"},
    {"Nowhere", "Name", "fallback", 260, "fallback"},
    {"Main", "Quoted", "d", 260, " padded "},
    {"Main", "Single", "d", 260, "x"},
    {"Main", "Half", "d", 260, "\"x"},
    {"Main", "Semi", "d", 260, "a;b"},
    {"Main", "Eq", "d", 260, "a=b"},
    {"Main", "Cut", "d", 4, "abc"},
    {"Main", "Cut", "d", 1, ""},
    {"Main", "Cut", "d", 0, ""},
    {"Main", "Wide", "d", 3, "\xE4\xB8\xAD\xE6\x96\x87"},  // two characters, not four bytes
    {"Main", "Mixed", "d", 3, "a\xC3\xA9"},
    {"Main", "Missing", "defaults", 3, "de"},  // the default is cut too
    {"Main", "Comment", "d", 260, "d"},
    {"Main", "; Comment", "d", 260, "d"},
    {"Main", "Hash", "d", 260, "d"},
    {"", "stray", "d", 260, "d"},      // keys before the first section are nobody's
    {"Main", "Other", "d", 260, "d"},  // only the first [Main] counts
    {"next", "key", "d", 260, "next"},
    {" Next ", " Key ", "d", 260, "next"},  // the names asked for are trimmed too
    {"Main", "AfterBlank", "d", 260, "still in [Main]"},
    {"open", "key", "d", 260, "in a section without its bracket"},
};

// Puts a carriage return before every newline, so "a\nb" becomes "a\r\nb".
std::string withCrlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Enough UTF-8 to UTF-16 for the fixture (no characters outside the BMP).
std::string asUtf16(std::string_view text, bool littleEndian) {
    // The byte-order mark comes first, FF FE for little-endian and FE FF for big-endian.
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        unsigned codePoint;
        // A lead byte below 0x80 is ASCII, a lead below 0xE0 starts two bytes, and anything else
        // is taken as three bytes. Four-byte sequences are never handled.
        if (lead < 0x80) {
            codePoint = lead;
            i += 1;
        } else if (lead < 0xE0) {
            // For "\xC3\xA9", (0x03 << 6) | 0x29 gives 0xE9.
            codePoint = ((lead & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            i += 2;
        } else {
            codePoint =
                ((lead & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            i += 3;
        }
        // Each code point becomes one 16-bit unit. 0xE9 is written as E9 00 in little-endian and
        // as 00 E9 in big-endian.
        const char low = static_cast<char>(codePoint & 0xFF);
        const char high = static_cast<char>(codePoint >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

struct Encoded {
    const char* name;
    std::string bytes;
};

// In utf16le-crlf the CRLF conversion runs before the UTF-16 encoding, so each \r\n becomes two
// 16-bit units.
std::vector<Encoded> fixtureEncodings() {
    return {{"utf8", std::string(kFixture)},
            {"utf8-bom", "\xEF\xBB\xBF" + std::string(kFixture)},
            {"crlf", withCrlf(kFixture)},
            {"utf16le", asUtf16(kFixture, true)},
            {"utf16le-crlf", asUtf16(withCrlf(kFixture), true)},
            {"utf16be", asUtf16(kFixture, false)}};
}

// The file read per key and the file parsed once, asked the same questions, many times over.
TEST(IniRead, FollowsTheRulesInEveryEncoding) {
    ScratchFolder scratch;
    for (const Encoded& encoded : fixtureEncodings()) {
        // Each encoding gets its own file, and the same queries are run against it.
        const std::string file = scratch.write(std::string(encoded.name) + ".ini", encoded.bytes);
        const IniDocument document = IniDocument::load(file);
        for (const ReadCase& c : kReadCases) {
            const std::string where = std::string(encoded.name) + " [" + c.section + "] " + c.key +
                                      " capacity " + std::to_string(c.capacity);
            EXPECT_EQ(iniRead(file, c.section, c.key, c.defaultValue, c.capacity), c.expected)
                << where;
            EXPECT_EQ(document.read(c.section, c.key, c.defaultValue, c.capacity), c.expected)
                << where;
            // lookup is only compared between the two read paths, not with an expected value. It
            // still checks that both paths tell an absent key from an empty one in the same way.
            EXPECT_EQ(document.lookup(c.section, c.key), iniLookup(file, c.section, c.key))
                << where;
        }
    }
}

// A missing file and a folder both behave as having no keys. lookup gives "" for "b=" but nullopt
// for a key that is absent.
TEST(IniRead, MissingFileGivesTheDefaultAndLookupTellsEmptyFromMissing) {
    ScratchFolder scratch;
    EXPECT_EQ(iniRead(scratch.path("none.ini"), "A", "b", "#Error"), "#Error");
    EXPECT_EQ(iniLookup(scratch.path("none.ini"), "A", "b"), std::nullopt);
    EXPECT_EQ(IniDocument::load(scratch.path("none.ini")).read("A", "b", "#Error"), "#Error");
    EXPECT_EQ(IniDocument::load(scratch.root()).lookup("A", "b"), std::nullopt);
    EXPECT_EQ(iniRead(scratch.root(), "A", "b", "#Error"), "#Error");  // a folder
    const std::string file = scratch.write("a.ini", "[A]\nb=\n");
    EXPECT_EQ(iniLookup(file, "A", "b"), std::optional<std::string>(""));
    EXPECT_EQ(iniLookup(file, "A", "c"), std::nullopt);
}

// The second read must see the rewritten value, so iniRead keeps nothing from one call to the
// next.
TEST(IniRead, SeesChangesMadeBehindItsBack) {
    ScratchFolder scratch;
    const std::string file = scratch.write("a.ini", "[A]\nk=1\n");
    EXPECT_EQ(iniRead(file, "A", "k", ""), "1");
    scratch.write("a.ini", "[A]\nk=2\n");
    EXPECT_EQ(iniRead(file, "A", "k", ""), "2");
}

// The file contents before the write, the single write made, and the exact file contents expected
// after it.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // empty: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// The section and key match regardless of letter case. In the first case "a"/"X" finds "x = 1" and
// rewrites it as "X=9", in the caller's spelling and without the blanks. The later duplicate and
// [B] stay as they are. A new key goes after the section's last key line, before any blank lines.
// A missing final newline is supplied, line endings follow the existing file, and blanks around a
// value or a value already in quotes are wrapped in double quotes.
const WriteCase kWriteCases[] = {
    {"replaces the first match only", "; top\n[A]\nx = 1\ny=2\nX=dup\n\n[B]\nx=3\n", "a", "X", "9",
     "; top\n[A]\nX=9\ny=2\nX=dup\n\n[B]\nx=3\n"},
    {"adds to the section before its blank lines", "; top\n[A]\nx=1\ny=2\n\n[B]\nx=3\n", "A", "z",
     "5", "; top\n[A]\nx=1\ny=2\nz=5\n\n[B]\nx=3\n"},
    {"adds to an empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
    {"adds to the last section without a final newline", "[A]\nx=1", "A", "y", "2",
     "[A]\nx=1\ny=2\n"},
    {"appends a new section", "[A]\nx=1", "C", "k", "v", "[A]\nx=1\n[C]\nk=v\n"},
    {"keeps CRLF", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    {"keeps CRLF in a new section", "[A]\r\nx=1\r\n", "B", "y", "2",
     "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"creates the file", std::nullopt, "S", "k", "v", "[S]\nk=v\n"},
    {"quotes surrounding blanks", std::nullopt, "S", "k", " v ", "[S]\nk=\" v \"\n"},
    {"quotes a quoted value", std::nullopt, "S", "k", "'v'", "[S]\nk=\"'v'\"\n"},
    {"writes an empty value", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"},
    {"keeps a byte-order mark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
    {"ignores a key before the first section", "k=top\n[S]\n", "S", "k", "v", "k=top\n[S]\nk=v\n"},
};

TEST(IniWrite, ChangesOneLineAndKeepsTheRest) {
    for (const WriteCase& c : kWriteCases) {
        // A fresh scratch folder for each case, so one case's file never becomes another case's
        // "before".
        ScratchFolder scratch;
        const std::string file = scratch.path("w.ini");
        if (c.before) scratch.write("w.ini", *c.before);
        ASSERT_TRUE(iniWrite(file, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ScratchFolder::read(file), c.after) << c.name;
        // Reading back gives exactly the value that was written, so for " v " the quotes added on
        // writing are removed again on reading.
        EXPECT_EQ(iniRead(file, c.section, c.key, "#Error"), c.value) << c.name;
        // The number of root entries is fixed, so a temporary file left next to w.ini would make
        // it differ.
        EXPECT_EQ(ScratchFolder::entries(scratch.root()).size(), 6u) << c.name << ": stray files";
    }
}

// The new line is added in UTF-16 little-endian with CRLF like the rest of the file, and é is
// written as one 16-bit unit.
TEST(IniWrite, KeepsUtf16FilesUtf16) {
    ScratchFolder scratch;
    const std::string before = "[A]\r\nname=\xE4\xB8\xAD\r\n[B]\r\nx=1\r\n";
    const std::string file = scratch.write("u.ini", asUtf16(before, true));
    ASSERT_TRUE(iniWrite(file, "A", "more", "\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(
        ScratchFolder::read(file),
        asUtf16("[A]\r\nname=\xE4\xB8\xAD\r\nmore=\xC3\xA9t\xC3\xA9\r\n[B]\r\nx=1\r\n", true));
}

// Rejected writes include a line break in the value, "=" in the key, a blank key, "]" or a line
// break in the section name, and a key starting with "[" or ";". None of them may change the file.
TEST(IniWrite, RefusesWhatWouldBreakTheFile) {
    ScratchFolder scratch;
    const std::string original = "[A]\nk=1\n";
    const std::string file = scratch.write("r.ini", original);
    struct Bad {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Bad& bad : {Bad{"A", "k", "two\nlines"}, Bad{"A", "k", "cr\rhere"},
                           Bad{"A", "k=x", "v"}, Bad{"A", "  ", "v"}, Bad{"A]", "k", "v"},
                           Bad{"A\n[B", "k", "v"}, Bad{"A", "[B]", "v"}, Bad{"A", ";k", "v"}}) {
        EXPECT_FALSE(iniWrite(file, bad.section, bad.key, bad.value)) << bad.key << bad.value;
    }
    EXPECT_EQ(ScratchFolder::read(file), original);
}

// Neither a folder at the target path nor a missing parent folder may lead to anything being
// created or left behind.
TEST(IniWrite, FailsWithoutTouchingAnythingWhenTheTargetIsAFolder) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.path("dir.ini"));
    const auto before = ScratchFolder::entries(scratch.root());
    EXPECT_FALSE(iniWrite(scratch.path("dir.ini"), "A", "k", "v"));
    EXPECT_FALSE(iniWrite(scratch.path("missing/folder/x.ini"), "A", "k", "v"));
    EXPECT_EQ(ScratchFolder::entries(scratch.root()), before);
}

// A write that fails halfway (here the file-size limit, which holds even for root) leaves
// the old file as it was and no temporary file behind.
TEST(FileIo, FailedWriteKeepsTheOldFile) {
    ScratchFolder scratch;
    const std::string file = scratch.write("keep.ini", "[A]\nk=old\n");
    const auto before = ScratchFolder::entries(scratch.root());

    // SIGXFSZ is ignored so that going over the limit makes the write call fail instead of killing
    // the test. A limit of 1024 bytes lets the 64 KiB write fail partway through.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeFileAtomically(file, std::string(64 * 1024, 'x'));
    const bool iniWritten = iniWrite(file, "A", "k", std::string(4096, 'y'));
    // The old limit and handler are restored before any check runs, so even a failing check leaves
    // the process as it was.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(iniWritten);
    EXPECT_EQ(ScratchFolder::read(file), "[A]\nk=old\n");
    EXPECT_EQ(ScratchFolder::entries(scratch.root()), before);
}

// The link must still be a link afterwards, with the new content in its target and the target's
// 0640 mode unchanged.
TEST(FileIo, WriteKeepsPermissionsAndFollowsLinks) {
    ScratchFolder scratch;
    const std::string real = scratch.write("real.ini", "old");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, scratch.path("link.ini"));
    ASSERT_TRUE(writeFileAtomically(scratch.path("link.ini"), std::string("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.path("link.ini")));
    EXPECT_EQ(ScratchFolder::read(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A process that has ended: its pid names nobody until the system hands it out again.
pid_t endedProcess() {
    // The parent reaps the child, so the pid is gone rather than left as a zombie that would still
    // count as existing.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A save removes the temporary files that killed saves of the same file left, and nothing
// else: not those of a process still running, not those written after this process saved
// first, not another file's, not a name that only looks like one.
TEST(FileIo, SaveRemovesTemporaryFilesOfKilledSaves) {
    ScratchFolder scratch;
    const std::string file = scratch.write("keep.ini", "old");
    const std::string dead = std::to_string(endedProcess());
    // This first save comes before any leftover files are planted, so the files stamped an hour
    // ahead count as written after it.
    ASSERT_TRUE(writeFileAtomically(file, std::string("first save of this process")));
    const timespec hourAgo{::time(nullptr) - 3600, 0}, inAnHour{::time(nullptr) + 3600, 0};

    struct Case {
        std::string name;
        timespec written;
        bool removed;
    };
    // Only names of the form ".keep.ini.tmp<pid>-<n>-<n>" with a pid that has ended and an older
    // timestamp are removed. A running pid, this process's own pid, a later time, another file's
    // name, a missing number, an added suffix or a missing leading dot each keep the file.
    const std::vector<Case> cases = {
        {".keep.ini.tmp" + dead + "-0-123456", hourAgo, true},
        {".keep.ini.tmp" + dead + "-17-9", hourAgo, true},
        {".keep.ini.tmp" + std::to_string(::getppid()) + "-0-1", hourAgo, false},  // running
        {".keep.ini.tmp" + std::to_string(::getpid()) + "-0-1", hourAgo, false},
        {".keep.ini.tmp" + dead + "-0-1", inAnHour, false},
        {".other.ini.tmp" + dead + "-0-1", hourAgo, false},
        {".keep.ini.tmp" + dead + "-0", hourAgo, false},
        {".keep.ini.tmp" + dead + "-0-1.bak", hourAgo, false},
        {".keep.ini.tmpnotes", hourAgo, false},
        {"keep.ini.tmp" + dead + "-0-1", hourAgo, false},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.write(c.name, "left");
        // Sets both the access and modification times to the case's time.
        const timespec times[2] = {c.written, c.written};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // This second save is what clears the leftovers.
    ASSERT_TRUE(writeFileAtomically(file, std::string("new")));
    EXPECT_EQ(ScratchFolder::read(file), "new");
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(scratch.path(c.name)), !c.removed) << c.name;
}

// A killed save's file whose times were read (by a listing, a backup tool) is stamped
// finely on its next write, later than the coarse clock reads a moment after. A process that
// starts saving right after it must still count it as earlier and remove it.
bool firstSaveRemovesAFileKilledJustBefore() {
    ScratchFolder scratch;
    const std::string file = scratch.write("keep.ini", "old");
    const std::string stale =
        scratch.path(".keep.ini.tmp" + std::to_string(endedProcess()) + "-0-1");
    // O_EXCL makes the call fail if a file with the same name is already there.
    const int fd = ::open(stale.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    struct stat info {};
    // The fstat between the two writes is the read of the file's times that the comment above
    // describes, so the second write stamps the file at a fine-grained time.
    const bool written = fd >= 0 && ::write(fd, "le", 2) == 2 && ::fstat(fd, &info) == 0 &&
                         ::write(fd, "ft", 2) == 2;
    if (fd >= 0) ::close(fd);
    // True only if the setup worked, the save succeeded and the leftover file is gone.
    return written && writeFileAtomically(file, std::string("first save of this process")) &&
           !std::filesystem::exists(stale);
}

TEST(FileIo, FirstSaveRemovesAFileKilledJustBeforeIt) {
    // A process of its own, so that the save below is its first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the threadsafe style the child runs the test binary again, so this is that process's
    // first save. std::_Exit ends it with the result as its exit code, and 0 means the file was
    // removed.
    EXPECT_EXIT(std::_Exit(firstSaveRemovesAFileKilledJustBefore() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(FileIo, ReadsExistsAndMakesFolders) {
    ScratchFolder scratch;
    // A missing path and a folder both give nullopt, while an embedded NUL byte is read back
    // intact.
    EXPECT_EQ(readWholeFile(scratch.path("none")), std::nullopt);
    EXPECT_EQ(readWholeFile(scratch.root()), std::nullopt);
    const std::string file = scratch.write("bytes", std::string("a\0b", 3));
    EXPECT_EQ(readWholeFile(file), (std::vector<std::uint8_t>{'a', 0, 'b'}));
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(scratch.root()));
    // Nested folders are made in one call, a trailing slash on existing folders still succeeds,
    // and a regular file in the path makes it fail.
    EXPECT_TRUE(makeFolders(scratch.path("x/y/z")));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path("x/y/z")));
    EXPECT_TRUE(makeFolders(scratch.path("x/y/z/")));  // already there
    EXPECT_FALSE(makeFolders(file + "/below"));        // a file in the way
}

}  // namespace
}  // namespace tessera
