/*
 * Checks the profile file format and its checks. A 32-byte header with a checksum in byte 31 is
 * followed by a key table header at offset 32, then 2048 key entries of 16 bytes each from offset
 * 64. After these come macro records of 16512 bytes each starting at 32832, and finally a string
 * area of UTF-16 texts. The tests cover round trips through save, load, encode and decode. They
 * cover each refusal reason from CheckProfileFile and checkProfileBytes, along with the place
 * named for keyboard limits. They also check that a failed load leaves an empty profile and that
 * WorkingProfile keeps its text byte total in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/platform/FileIo.h"
#include "core/platform/LittleEndian.h"
#include "core/profiles/ProfileFile.h"
#include "support/TempDir.h"

namespace tessera {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

constexpr std::size_t kEntries = 64;  // file offset of the key entries

// A profile with two macros, a launch-program text in profile 0, a text block in profile 2
// and a stale text left in the slot of an entry that became a plain key.
std::unique_ptr<WorkingProfile> sampleProfile() {
    // Entries are indexed as profile × 512 + slot: 0x1E lies in profile 0, 512 + 0x30 in profile 1
    // and 2 × 512 + 0x20 in profile 2.
    auto p = std::make_unique<WorkingProfile>();
    p->entries[0x1E] = KeyEntry{KIND_PROGRAM, 0, 0, 7, 0};
    p->setSlotText(0x1E, u"/usr/bin/gimp");
    // Slot 0x10 is now a plain key but still holds a text; stringBytes counts that text, yet the
    // encoder writes no text for it.
    p->entries[0x10] = KeyEntry{KIND_KEY, 0, 0x030, 0, 0};
    p->setSlotText(0x10, u"stale text");
    p->entries[2 * 512 + 0x20] = KeyEntry{KIND_TEXT, 0, 0, 0, 0x12345678};
    p->setSlotText(2 * 512 + 0x20, u"Grüße, 世界");
    // The last field of the entry is written at entry offset +4 in the file; for this key it is
    // the macro number 2, which the keyboard-limit cases below change.
    p->entries[1 * 512 + 0x30] = KeyEntry{KIND_MACRO, 3, 2, 0, 0};
    MacroRecord m;
    m.name = u"Combo";
    m.cycles = 4;
    m.number = 2;
    m.playMode = kPlayRepeat;
    m.actions = {{30, 0x01D, 0}, {0, 0x01D, 1}};
    p->macros.push_back(m);
    // The second record reuses m with no name and number 9, so its place reads "macro 2" with no
    // name attached.
    m.name = u"";
    m.number = 9;
    p->macros.push_back(m);
    return p;
}

Bytes sampleFile() {
    return encodeProfileFile(*sampleProfile());
}

void fixChecksum(Bytes& b) {
    // The checksum covers the first 32 bytes and is stored in byte 31; damaging a header field and
    // then re-fixing the checksum makes only the intended check fail.
    b[31] = ProfileFileHeader::checksumOf(std::span<const std::uint8_t, 32>(b.data(), 32));
}

TEST(ProfileFile, EmptyProfileIsTheBareImage) {
    TempDir dir;
    const std::string path = dir.file("new.tpf");
    ASSERT_TRUE(NewProfileImage(path));
    const auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), kProfileImageBytes);
    const Bytes header{0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x80,
                       0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes->begin()));
    EXPECT_EQ((*bytes)[30], 0);
    // The checksum is the low byte of the sum of bytes 0 to 30; the terms listed are the header's
    // nonzero bytes.
    EXPECT_EQ((*bytes)[31], (0x46 + 0x44 + 0x20 + 0x03 + 0x01 + 0x40 + 0x80 + 0x08) & 0xFF);
    EXPECT_TRUE(std::equal(KeyTableHeader.begin(), KeyTableHeader.end(), bytes->begin() + 32));
    // Block 0 carries the G keys' identity codes in aux; everything else is zero.
    Bytes entries(bytes->begin() + kEntries, bytes->end());
    // Slots 256 to 264 hold 0x301 to 0x309 and slots 265 to 273 hold 0x1301 to 0x1309; for
    // example, slot 265 gives 0x1301. Each is zeroed after checking, so the all-zero test covers
    // everything else.
    for (std::size_t slot = 256; slot < 274; ++slot) {
        const std::size_t expected = slot < 265 ? 0x301 + (slot - 256) : 0x1301 + (slot - 265);
        EXPECT_EQ(le::u16(&entries[16 * slot + 2]), expected) << slot;
        le::put16(&entries[16 * slot + 2], 0);
    }
    EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [](auto b) { return b == 0; }));
    const ProfileFileCheck check = CheckProfileFile(path);
    EXPECT_EQ(check.result, 1);
    EXPECT_EQ(check.problem, ProfileFileProblem::None);
}

TEST(ProfileFile, SaveAndLoadBringEveryTextBack) {
    TempDir dir;
    const std::string path = dir.file("round.tpf");
    auto saved = sampleProfile();
    ASSERT_TRUE(SaveWorkingProfile(*saved, path));

    const auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    // Offset 16 of the header holds the size of the string area.
    const std::uint32_t stringBytes = le::u32(&(*bytes)[16]);
    // 28 + 20 + 22 = 70 bytes: the stale text of 10 characters plus terminator adds 22.
    EXPECT_EQ(stringBytes, saved->stringBytes());  // the stale text is counted ...
    // The string area starts after the image and the two macro records.
    const std::size_t areaStart = kProfileImageBytes + 2 * kMacroRecordBytes;
    ASSERT_EQ(bytes->size(), areaStart + stringBytes);
    // ... but not written: two texts, packed in entry order from offset 0, then zeros.
    EXPECT_EQ(saved->entries[0x1E].value, 0u);
    EXPECT_EQ(saved->entries[2 * 512 + 0x20].value, 28u);  // 13 characters + terminator
    // The two written texts take 48 bytes; the 22 bytes reserved for the stale text stay zero.
    EXPECT_TRUE(std::all_of(bytes->begin() + static_cast<long>(areaStart + 28 + 20), bytes->end(),
                            [](auto b) { return b == 0; }));
    EXPECT_EQ(CheckProfileFile(path).result, 1);

    WorkingProfile loaded;
    ASSERT_TRUE(LoadWorkingProfile(loaded, path));
    // The saved entries already carry the offsets rewritten by save, so they match what was
    // loaded.
    EXPECT_EQ(loaded.entries, saved->entries);
    EXPECT_EQ(loaded.macros, saved->macros);
    EXPECT_EQ(loaded.slot(0x1E).text(), u"/usr/bin/gimp");
    EXPECT_EQ(loaded.slot(2 * 512 + 0x20).text(), u"Grüße, 世界");
    // Slot 0x10 is not a text entry, so no text is loaded for it, and the total drops to 48.
    EXPECT_TRUE(loaded.slot(0x10).empty());
    EXPECT_EQ(loaded.stringBytes(), 28u + 20u);

    // Saving what was loaded drops the stale text's room and keeps everything else.
    const Bytes again = encodeProfileFile(loaded);
    ASSERT_EQ(again.size(), areaStart + 48);
    EXPECT_EQ(le::u32(&again[16]), 48u);
    // Only the header's first 32 bytes may differ, because the string size and checksum change
    // while every entry, record and text stays the same.
    EXPECT_TRUE(std::equal(again.begin() + 32, again.end(), bytes->begin() + 32));
}

TEST(ProfileFile, ATextEntryWithoutTextIsSavedWithAnEmptyText) {
    WorkingProfile p;
    // A text entry that has no slot text is saved with an empty text of 2 bytes, so the file stays
    // valid and the loaded slot is not empty.
    p.entries[5] = KeyEntry{KIND_TEXT, 0, 999, 0, 0};
    const Bytes bytes = encodeProfileFile(p);
    EXPECT_EQ(checkProfileBytes(bytes).result, 1);
    WorkingProfile loaded;
    ASSERT_TRUE(decodeProfileFile(bytes, loaded));
    EXPECT_FALSE(loaded.slot(5).empty());
    EXPECT_EQ(loaded.slot(5).text(), u"");
}

TEST(ProfileFile, HundredFullMacrosRoundTrip) {
    WorkingProfile p;
    MacroRecord m;
    // Every limit is used at once: the most macros, the most actions, the longest name and a 40000
    // ms delay, the longest one accepted below.
    m.actions.assign(kMaxMacroActions, MacroAction{40000, 0x15C, 1});
    for (std::uint16_t n = 1; n <= kMaxMacros; ++n) {
        m.number = n;
        m.name = std::u16string(kMaxMacroNameChars, static_cast<char16_t>(u'A' + n % 26));
        p.macros.push_back(m);
    }
    const Bytes bytes = encodeProfileFile(p);
    EXPECT_EQ(checkProfileBytes(bytes).result, 1);
    WorkingProfile loaded;
    ASSERT_TRUE(decodeProfileFile(bytes, loaded));
    EXPECT_EQ(loaded.macros, p.macros);
}

// A change made to the valid sample file, with the result and reason the check must report for it.
struct Refusal {
    const char* what;
    std::function<void(Bytes&)> damage;
    int result;
    ProfileFileProblem problem;
};

void setU16(Bytes& b, std::size_t at, std::uint16_t v) {
    le::put16(&b[at], v);
}
void setU32(Bytes& b, std::size_t at, std::uint32_t v) {
    le::put32(&b[at], v);
}

class ProfileFileRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(ProfileFileRefused, WithItsReason) {
    const Refusal& c = GetParam();
    Bytes bytes = sampleFile();
    c.damage(bytes);
    TempDir dir;
    const std::string path = dir.file("damaged.tpf");
    // The damaged bytes go through a file on disk, so CheckProfileFile reads them as a caller
    // would.
    ASSERT_TRUE(writeFileAtomically(path, bytes));

    const ProfileFileCheck check = CheckProfileFile(path);
    EXPECT_EQ(check.result, c.result) << c.what;
    EXPECT_EQ(check.problem, c.problem)
        << c.what << ": " << describeProfileFileProblem(check.problem);
    // The format message is shown for every reason except an unusable size, and it is not shown
    // for a valid file.
    EXPECT_EQ(check.showsFormatMessage(), c.problem != ProfileFileProblem::UnusableSize &&
                                              c.problem != ProfileFileProblem::None)
        << c.what;
}

using P = ProfileFileProblem;
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileFileRefused,
    ::testing::Values(
        Refusal{"valid", [](Bytes&) {}, 1, P::None},
        Refusal{"32831 bytes", [](Bytes& b) { b.resize(32831); }, 0, P::UnusableSize},
        Refusal{"a header byte changed, checksum not", [](Bytes& b) { b[20] = 1; }, 0,
                P::BadChecksum},
        Refusal{"signature",
                [](Bytes& b) {
                    // Byte 0 belongs to the signature.
                    b[0] = 'G';
                    fixChecksum(b);
                },
                0, P::BadSignature},
        Refusal{"version 4",
                [](Bytes& b) {
                    // The version at offset 4 must be 3.
                    setU16(b, 4, 4);
                    fixChecksum(b);
                },
                0, P::BadVersion},
        Refusal{"field 6",
                [](Bytes& b) {
                    // Field 6 is 1 in a valid file; 0 is refused.
                    setU16(b, 6, 0);
                    fixChecksum(b);
                },
                0, P::BadField6},
        Refusal{"entry count",
                [](Bytes& b) {
                    // The entry count at offset 12 must be 2048, so 2047 is refused.
                    setU16(b, 12, 2047);
                    fixChecksum(b);
                },
                0, P::BadEntryCount},
        Refusal{"count 101",
                [](Bytes& b) {
                    // The count at offset 14 is raised to 101, and the total is raised by the same
                    // 101 records, 32832 + 101 × 16512, so only the limit of 100 macros fails.
                    setU16(b, 14, 101);
                    setU32(b, 8, static_cast<std::uint32_t>(32832 + 101 * 16512));
                    fixChecksum(b);
                },
                0, P::TooManyMacros},
        Refusal{"flag 1",
                [](Bytes& b) {
                    // The flag in byte 30 accepts 0 and 1.
                    b[30] = 1;
                    fixChecksum(b);
                },
                1, P::None},
        Refusal{"flag 2",
                [](Bytes& b) {
                    // Any other flag value, such as 2, is refused.
                    b[30] = 2;
                    fixChecksum(b);
                },
                0, P::BadFlag},
        Refusal{"declared total disagrees",
                [](Bytes& b) {
                    // The total at offset 8 no longer matches the image, records and string area
                    // that the header declares.
                    setU32(b, 8, le::u32(&b[8]) + 2);
                    fixChecksum(b);
                },
                0, P::TotalMismatch},
        Refusal{"string area size wraps the total",
                [](Bytes& b) {
                    // 32-bit arithmetic would make this total match.
                    setU32(b, 16, le::u32(&b[16]) - le::u32(&b[8]));
                    fixChecksum(b);
                },
                0, P::TotalMismatch},
        Refusal{"truncated", [](Bytes& b) { b.resize(b.size() - 1); }, 0, P::Truncated},
        Refusal{"2001 actions", [](Bytes& b) { setU16(b, 32832 + 508, 2001); }, 0,
                P::TooManyActions},
        Refusal{"text offset outside the area",
                [](Bytes& b) { setU32(b, kEntries + 16 * 0x1E + 4, le::u32(&b[16])); }, 0,
                P::TextOutsideStringArea},
        Refusal{"text without terminator",
                [](Bytes& b) {
                    // The whole string area, as large as offset 16 declares, is filled with
                    // nonzero bytes, so the last text never ends.
                    std::fill(b.end() - static_cast<long>(le::u32(&b[16])), b.end(), 0x41);
                },
                0, P::TextUnterminated}));

// What the keyboard would get otherwise than the file says is refused too, naming the place.
struct KeyboardLimit {
    // The expected place is compared with describeProfileFilePlace, which is given an empty name.
    const char* what;
    std::function<void(Bytes&)> change;
    ProfileFileProblem problem;
    const char* place;
};

class ProfileFileKeyboardLimit : public ::testing::TestWithParam<KeyboardLimit> {};

// The first macro record follows the 32832-byte image, and each further record starts 16512 bytes
// later.
constexpr std::size_t kFirstRecord = 32832;
constexpr std::size_t kSecondRecord = kFirstRecord + 16512;
// This is the entry of profile 1, slot 0x30, whose value at +4 names the macro to play.
constexpr std::size_t kMacroKey = kEntries + 16 * (512 + 0x30);  // profile 1 plays macro 2

TEST_P(ProfileFileKeyboardLimit, IsRefusedAtItsPlace) {
    const KeyboardLimit& c = GetParam();
    Bytes bytes = sampleFile();
    c.change(bytes);
    // These cases are checked in memory through checkProfileBytes, without writing a file.
    const ProfileFileCheck check = checkProfileBytes(bytes);
    EXPECT_EQ(check.valid(), c.problem == ProfileFileProblem::None) << c.what;
    EXPECT_EQ(check.problem, c.problem)
        << c.what << ": " << describeProfileFileProblem(check.problem);
    // Places are counted from one: profile index 1 reads "profile 2", slot 0x30 reads "key slot
    // 48", and record 0 reads "macro 1", followed by its name in quotes when it has one.
    EXPECT_EQ(describeProfileFilePlace(check.place, ""), c.place) << c.what;
    EXPECT_EQ(check.showsFormatMessage(), !check.valid()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileFileKeyboardLimit,
    ::testing::Values(
        KeyboardLimit{"repeat count 0", [](Bytes& b) { b[kFirstRecord + 500] = 0; }, P::ZeroRepeat,
                      "macro 1 \"Combo\""},
        KeyboardLimit{"repeat count 0, unnamed macro", [](Bytes& b) { b[kSecondRecord + 500] = 0; },
                      P::ZeroRepeat, "macro 2"},
        KeyboardLimit{"4,000,000 ms would play as 26,880",
                      [](Bytes& b) { setU32(b, kFirstRecord + 512, 4000000); }, P::DelayTooLong,
                      "macro 1 \"Combo\", action 1"},
        KeyboardLimit{"40010 ms, just past the longest",
                      [](Bytes& b) { setU32(b, kSecondRecord + 512 + 8, 40010); }, P::DelayTooLong,
                      "macro 2, action 2"},
        KeyboardLimit{"40000 ms, the longest",
                      [](Bytes& b) { setU32(b, kFirstRecord + 512, 40000); }, P::None, ""},
        KeyboardLimit{"a key plays a macro the file does not hold",
                      [](Bytes& b) { setU32(b, kMacroKey + 4, 7); }, P::MacroNotInFile,
                      "profile 2, key slot 48"},
        KeyboardLimit{"a key of the unused fourth block plays a missing macro (never sent)",
                      [](Bytes& b) {
                          // Block 3, the fourth block of 512 entries, is never sent, so a missing
                          // macro there is accepted.
                          const std::size_t at = kEntries + 16 * (3 * 512 + 0x30);
                          setU16(b, at, KIND_MACRO);
                          setU32(b, at + 4, 7);
                      },
                      P::None, ""}));

TEST(ProfileFile, MissingFileIsRefusedQuietly) {
    TempDir dir;
    // A missing file gets result 0 and the reason Missing, but no format message.
    const ProfileFileCheck check = CheckProfileFile(dir.file("none.tpf"));
    EXPECT_EQ(check.result, 0);
    EXPECT_EQ(check.problem, ProfileFileProblem::Missing);
    EXPECT_FALSE(check.showsFormatMessage());
}

TEST(ProfileFile, FailedLoadLeavesAnEmptyProfile) {
    TempDir dir;
    Bytes bytes = sampleFile();
    // The text offset of the profile 0 entry lands far beyond the string area.
    setU32(bytes, kEntries + 16 * 0x1E + 4, 0x7FFFFFFF);  // text far outside
    const std::string path = dir.file("bad.tpf");
    ASSERT_TRUE(writeFileAtomically(path, bytes));

    auto profile = sampleProfile();
    // A failed load clears the profile instead of keeping what it held before.
    EXPECT_FALSE(LoadWorkingProfile(*profile, path));
    const WorkingProfile empty;
    EXPECT_EQ(profile->entries, empty.entries);
    EXPECT_TRUE(profile->macros.empty());
    EXPECT_EQ(profile->stringBytes(), 0u);

    profile = sampleProfile();
    // A missing file clears the profile in the same way.
    EXPECT_FALSE(LoadWorkingProfile(*profile, dir.file("missing.tpf")));
    EXPECT_EQ(profile->entries, empty.entries);
}

TEST(ProfileFile, SaveIntoAMissingFolderFails) {
    TempDir dir;
    auto profile = sampleProfile();
    // Neither function creates missing folders, so both fail.
    EXPECT_FALSE(SaveWorkingProfile(*profile, dir.file("no/such/folder/x.tpf")));
    EXPECT_FALSE(NewProfileImage(dir.file("no/such/folder/y.tpf")));
}

TEST(WorkingProfile, SlotTotalFollowsSetAndRelease) {
    WorkingProfile p;
    // 3 characters plus a terminator at 2 bytes each make 8 bytes; the empty text takes 2.
    p.setSlotText(3, u"abc");  // 8 bytes with terminator
    p.setSlotText(4, u"");     // 2 bytes
    EXPECT_EQ(p.stringBytes(), 10u);
    // Replacing the text adjusts the total: 10 − 8 + 4 = 6.
    p.setSlotText(3, u"a");
    EXPECT_EQ(p.stringBytes(), 6u);
    p.releaseSlot(4);
    // Releasing a slot twice subtracts its bytes only once: 6 − 2 = 4.
    p.releaseSlot(4);
    EXPECT_EQ(p.stringBytes(), 4u);
    p.clear();
    EXPECT_EQ(p.stringBytes(), 0u);
    EXPECT_TRUE(p.slot(3).empty());
}

}  // namespace
}  // namespace tessera
