#pragma once
// Profile files ("tpf"): the byte image of a WorkingProfile, used as the cache of the active
// on-board profile, as what is captured from the keyboard, as a new empty profile and for
// backup and restore. Layout, little-endian:
//   0      ProfileFileHeader (32 bytes)
//   32     KeyTableHeader (32 bytes)
//   64     2048 key entries of 16 bytes
//   32832  count x 16512-byte macro records
//   ...    string area (stringBytes): the texts of kind-3 and kind-6 entries, UTF-16 with a
//          terminating zero, each at the even offset its entry's value holds.
//
// Every operation except CheckProfileFile expects the caller to hold
// the working profile's lock (WorkingProfileStore) while it touches the working profile. Files are
// written atomically: a failed write leaves the previous file as it was.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/macros/MacroStream.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera {

class DeviceLink;

// Why a file is refused, in the order the checks run.
enum class ProfileFileProblem {
    None,
    Missing,                // no such file
    CannotOpen,             // it exists but cannot be read
    OutOfMemory,            // no buffer for its content
    UnusableSize,           // shorter than 32832 bytes, or 4 GiB or more
    BadSignature,           // the first two bytes are not "FD"
    BadHeaderSize,          // header size other than 32
    BadVersion,             // format version other than 3
    BadField6,              // the field at offset 6 is not 1
    TotalTooSmall,          // declared total below 32832
    BadEntryCount,          // other than 2048 key entries
    TooManyMacros,          // more than 100 macro records
    BadFlag,                // flag byte above 1
    TotalMismatch,          // declared total differs from image + records + string area
    BadChecksum,            // byte 31 is not the sum of bytes 0..30
    Truncated,              // the file is shorter than its declared total
    TooManyActions,         // a macro record with more than 2000 actions
    TextOutsideStringArea,  // a text offset points past the string area
    TextUnterminated,       // a text has no terminating zero inside the string area
    // What the keyboard cannot hold as the file says it (it would play something else):
    ZeroRepeat,      // a macro with a repeat count of 0
    DelayTooLong,    // a macro action waits longer than 40000 ms
    MacroNotInFile,  // a key of an on-board profile plays a macro the file does not hold
};

// Where in the file a problem lies; -1 where it does not apply.
struct ProfileFilePlace {
    int profile = -1;  // on-board profile 0..2 of a key
    int slot = -1;     // its key slot
    int macro = -1;    // macro record 1..100, in file order
    int action = -1;   // action 1..2000 of that macro
    std::string macroName;
};

struct ProfileFileCheck {
    // 1 valid; 0 missing, unusable size or format error; -2 cannot be opened; -3 out of
    // memory. Callers treat a result above 0 as valid.
    int result = 0;
    ProfileFileProblem problem = ProfileFileProblem::None;
    ProfileFilePlace place;

    bool valid() const { return result > 0; }
    // Format errors are shown with "PROFILE_FORMAT_ERROR" (the path as its "%s"); a
    // missing or too small file is refused without a message.
    bool showsFormatMessage() const;
};

// A short English reason for the command-line tool ("valid" for None).
std::string_view describeProfileFileProblem(ProfileFileProblem problem);
// The place in English, "profile 2, key KEY" or "macro 3 \"Copy\", action 12", where KEY is
// `slotName` of the slot ("slot N" when that is empty); empty when the place is not known.
std::string describeProfileFilePlace(const ProfileFilePlace& place, std::string_view slotName);

ProfileFileCheck CheckProfileFile(const std::string& path);
// The same, handing back the content it checked (empty when the file could not be read), so
// that a caller that goes on to load it reads the file once and loads what was checked.
ProfileFileCheck CheckProfileFile(const std::string& path, std::vector<std::uint8_t>& content);
// The same checks over a file's content.
ProfileFileCheck checkProfileBytes(std::span<const std::uint8_t> bytes);

// The file image of `profile`: headers with its count and string-area size, key entries,
// macro records, string area. Stores the packed text offsets in the profile's entries.
std::vector<std::uint8_t> encodeProfileFile(WorkingProfile& profile);
// Replaces `profile` with a file's content. Refuses (false, `profile` then empty) a file
// shorter than its content, with more than 100 macros, a macro record with more than 2000
// actions, or a text offset outside the string area or without a terminator there. The
// signature, version, declared total and checksum are CheckProfileFile's to judge.
bool decodeProfileFile(std::span<const std::uint8_t> bytes, WorkingProfile& profile);

bool SaveWorkingProfile(WorkingProfile& profile, const std::string& path);
// On failure the working profile is left empty (as NewProfileImage makes it), never
// half-loaded.
bool LoadWorkingProfile(WorkingProfile& profile, const std::string& path);

// Writes the 32832-byte file of an empty profile.
bool NewProfileImage(const std::string& path);
// Makes `profile` the empty profile.
void NewProfileImage(WorkingProfile& profile);

enum class CaptureOutcome {
    Captured,          // the three key maps and the macros
    MacrosUnreadable,  // the key maps; the macro area is damaged or did not answer: no macros
    Failed,            // nothing written
};

struct KeyboardCapture {
    CaptureOutcome outcome = CaptureOutcome::Failed;
    // With MacrosUnreadable: what is wrong with the stream, or None when the keyboard did
    // not answer the read (macroReadResult).
    MacroStreamError macroError = MacroStreamError::None;
    int macroReadResult = 1;

    bool written() const { return outcome != CaptureOutcome::Failed; }
};

// Reads the keyboard's three key maps and its macro stream and writes them as a profile
// file (no string area). Macros without a name in the stream are named namePrefix +
// position ("MACRO_NEW_PREFIX"). A keyboard whose macro area does not start with 0x55AA
// holds no macros. A macro stream that is damaged or cannot be read does not fail the
// capture: the key maps are written without macros and the outcome says so, so that the
// caller never takes "no macros" for what the keyboard holds. Fails when the active
// profile is unknown, a key map cannot be read, or the file cannot be written.
KeyboardCapture CaptureKeyboardProfile(DeviceLink& link, const std::string& path,
                                       std::u16string_view namePrefix);

}  // namespace tessera
