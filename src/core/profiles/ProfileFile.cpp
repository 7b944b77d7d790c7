/*
 * Checks, encodes and decodes profile files. A file holds a header, a key table of
 * kKeyTableEntries entries, the macro records, and then a string area holding the entries' texts.
 * checkProfileBytes runs three stages in order and stops at the first problem: the header fields
 * and checksum, then that the content is whole with every text inside the string area, then that
 * the on-board profiles would reach the keyboard as the file says. decodeProfileFile indexes the
 * bytes only after the content stage passes, and encodeProfileFile writes the same parts back in
 * the same order. CaptureKeyboardProfile reads the keyboard's layers and macros under one locked
 * sequence into a fresh profile and saves it as a file.
 */
#include "core/profiles/ProfileFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyAssignmentLayer.h"
#include "core/macros/MacroStream.h"
#include "core/platform/FileIo.h"
#include "core/platform/LittleEndian.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"

namespace tessera {

namespace {

// Key entries start directly after the file header and the key-table header.
constexpr std::size_t kEntriesOffset = kProfileHeaderBytes + kKeyTableHeaderBytes;
// Sizes at or above this are refused before reading, so an accepted size fits in 32 bits.
constexpr std::uint64_t kMaxFileSize = 0x100000000ull;  // 4 GiB

// Callers check the content size first, because subspan and first do no length check of their own
// here.
std::span<const std::uint8_t, kKeyEntryBytes> entryBytes(std::span<const std::uint8_t> bytes,
                                                         std::size_t index) {
    return bytes.subspan(kEntriesOffset + index * kKeyEntryBytes).first<kKeyEntryBytes>();
}

std::span<const std::uint8_t, kMacroRecordBytes> recordBytes(std::span<const std::uint8_t> bytes,
                                                             std::size_t index) {
    // Macro records follow the key table, starting at kProfileImageBytes.
    return bytes.subspan(kProfileImageBytes + index * kMacroRecordBytes).first<kMacroRecordBytes>();
}

struct TextResult {
    ProfileFileProblem problem = ProfileFileProblem::None;
    std::u16string text;
};

// The zero-terminated text at `value` (rounded down to even) inside the string area.
TextResult textAt(std::span<const std::uint8_t> area, std::uint32_t value, bool keepText) {
    // Texts are made of 16-bit units, so the offset is rounded down to even: value 7 reads from
    // byte 6.
    const std::size_t offset = value & ~std::uint32_t{1};
    if (offset >= area.size()) return {ProfileFileProblem::TextOutsideStringArea, {}};
    TextResult result;
    // Reads two bytes at a time. A text that reaches the end of the area without a 0 unit is
    // unterminated, and a trailing odd byte is never read.
    for (std::size_t at = offset; at + 2 <= area.size(); at += 2) {
        const std::uint16_t unit = le::u16(&area[at]);
        if (unit == 0) return result;
        // With keepText false, only the terminator is searched for, which is all the checks need.
        if (keepText) result.text.push_back(static_cast<char16_t>(unit));
    }
    return {ProfileFileProblem::TextUnterminated, {}};
}

// What every reader needs before it touches the content: the whole content present, no
// more macros or actions than the model holds, every text inside the string area.
ProfileFileProblem contentProblem(std::span<const std::uint8_t> bytes,
                                  const ProfileFileHeader& header) {
    // Checked first, so the record loops below run at most kMaxMacros times.
    if (header.macroCount > kMaxMacros) return ProfileFileProblem::TooManyMacros;
    // The record and string-area reads below assume the bytes reach contentSize.
    if (bytes.size() < header.contentSize()) return ProfileFileProblem::Truncated;
    for (std::size_t i = 0; i < header.macroCount; ++i) {
        // Reads only the declared action count, so an oversized count is refused before any record
        // is fully decoded.
        if (MacroRecord::declaredActionCount(recordBytes(bytes, i)) > kMaxMacroActions) {
            return ProfileFileProblem::TooManyActions;
        }
    }
    // The string area follows the last macro record and is stringBytes long.
    const auto area = bytes.subspan(kProfileImageBytes + header.macroCount * kMacroRecordBytes,
                                    header.stringBytes);
    for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
        const KeyEntry entry = KeyEntry::decode(entryBytes(bytes, i));
        // Only entries whose kind owns a text use their value as a string-area offset.
        if (!ownsText(entry)) continue;
        if (const auto problem = textAt(area, entry.value, false).problem;
            problem != ProfileFileProblem::None) {
            return problem;
        }
    }
    return ProfileFileProblem::None;
}

// What the keyboard would get otherwise than the file says: a repeat count of 0, a delay
// beyond what the stream's 12 bits hold (it would wrap), a key playing a macro that is not
// there (it would play the first). Only the three on-board profiles' keys reach the keyboard.
ProfileFileCheck keyboardProblem(std::span<const std::uint8_t> bytes,
                                 const ProfileFileHeader& header) {
    std::vector<std::uint16_t> numbers;
    for (std::size_t i = 0; i < header.macroCount; ++i) {
        const MacroRecord macro = MacroRecord::decode(recordBytes(bytes, i));
        ProfileFilePlace place;
        place.macro = static_cast<int>(i) + 1;
        place.macroName = utf16ToUtf8(macro.name);
        // Problems carry the 1-based macro position and its name, so the message can point at the
        // macro.
        if (macro.cycles == 0) return {0, ProfileFileProblem::ZeroRepeat, place};
        for (std::size_t a = 0; a < macro.actions.size(); ++a) {
            if (macro.actions[a].delay > kMaxMacroDelayMs) {
                place.action = static_cast<int>(a) + 1;
                return {0, ProfileFileProblem::DelayTooLong, place};
            }
        }
        numbers.push_back(macro.number);
    }
    // Only blocks 0..kOnboardProfiles-1 reach the keyboard, so macro keys in other blocks are not
    // checked.
    for (int profile = 0; profile < kOnboardProfiles; ++profile) {
        for (int slot = 0; slot < kKeyEntriesPerBlock; ++slot) {
            const auto index = static_cast<std::size_t>(profile * kKeyEntriesPerBlock + slot);
            const KeyEntry entry = KeyEntry::decode(entryBytes(bytes, index));
            // A macro key passes when its value matches a record's number. For example, value 5
            // with macros numbered 1, 2 and 4 stops here with MacroNotInFile at that profile and
            // slot.
            if (entry.kind != KIND_MACRO ||
                std::find(numbers.begin(), numbers.end(), entry.value) != numbers.end()) {
                continue;
            }
            ProfileFilePlace place;
            place.profile = profile;
            place.slot = slot;
            return {0, ProfileFileProblem::MacroNotInFile, place};
        }
    }
    // Result 1 with None marks a usable file, and every problem found here returns result 0.
    return {1, ProfileFileProblem::None, {}};
}

ProfileFileProblem headerProblem(const ProfileFileHeader& h,
                                 std::span<const std::uint8_t, kProfileHeaderBytes> raw) {
    using P = ProfileFileProblem;
    // Fields are checked in this order, so the first failing one decides the reported problem, and
    // the checksum over the raw header bytes comes last.
    if (h.signature != ProfileFileHeader::kSignature) return P::BadSignature;
    if (h.headerSize != kProfileHeaderBytes) return P::BadHeaderSize;
    if (h.version != ProfileFileHeader::kVersion) return P::BadVersion;
    if (h.field6 != 1) return P::BadField6;
    if (h.totalSize < kProfileImageBytes) return P::TotalTooSmall;
    if (h.entryCount != ProfileFileHeader::kEntryCount) return P::BadEntryCount;
    if (h.macroCount > kMaxMacros) return P::TooManyMacros;
    if (h.flag > 1) return P::BadFlag;
    if (h.totalSize != h.contentSize()) return P::TotalMismatch;
    if (h.checksum != ProfileFileHeader::checksumOf(raw)) return P::BadChecksum;
    return P::None;
}

ProfileFileCheck formatError(ProfileFileProblem problem) {
    return {0, problem, {}};
}

}  // namespace

// Missing and UnusableSize have result 0 but show no format message, and read failures have
// negative results, so they show none either.
bool ProfileFileCheck::showsFormatMessage() const {
    return result == 0 && problem != ProfileFileProblem::Missing &&
           problem != ProfileFileProblem::UnusableSize;
}

std::string_view describeProfileFileProblem(ProfileFileProblem problem) {
    using P = ProfileFileProblem;
    switch (problem) {
        case P::None:
            return "valid";
        case P::Missing:
            return "the file does not exist";
        case P::CannotOpen:
            return "the file cannot be opened";
        case P::OutOfMemory:
            return "not enough memory to read the file";
        case P::UnusableSize:
            return "the file is smaller than 32832 bytes or 4 GiB or larger";
        case P::BadSignature:
            return "the file does not start with the profile signature";
        case P::BadHeaderSize:
            return "the header size is not 32";
        case P::BadVersion:
            return "the format version is not 3";
        case P::BadField6:
            return "the header field at offset 6 is not 1";
        case P::TotalTooSmall:
            return "the declared total size is below 32832";
        case P::BadEntryCount:
            return "the number of key entries is not 2048";
        case P::TooManyMacros:
            return "the file declares more than 100 macros";
        case P::BadFlag:
            return "the header flag is above 1";
        case P::TotalMismatch:
            return "the declared total size disagrees with the macro count and string area";
        case P::BadChecksum:
            return "the header checksum is wrong";
        case P::Truncated:
            return "the file is shorter than its declared size";
        case P::TooManyActions:
            return "a macro has more than 2000 actions";
        case P::TextOutsideStringArea:
            return "a text offset points outside the string area";
        case P::TextUnterminated:
            return "a text has no terminator inside the string area";
        case P::ZeroRepeat:
            return "the macro's repeat count is 0 (the keyboard takes 1..255)";
        case P::DelayTooLong:
            return "the action's delay is above 40000 ms, the longest the keyboard holds";
        case P::MacroNotInFile:
            return "the key plays a macro the file does not hold";
    }
    return "unknown problem";
}

// For example, profile 0 at slot 12 with no slot name gives "profile 1, key slot 12", and macro 2
// named Copy at action 5 gives: macro 2 "Copy", action 5. A place with neither a profile nor a
// macro set gives an empty string.
std::string describeProfileFilePlace(const ProfileFilePlace& place, std::string_view slotName) {
    if (place.profile >= 0) {
        return "profile " + std::to_string(place.profile + 1) + ", key " +
               (slotName.empty() ? "slot " + std::to_string(place.slot) : std::string(slotName));
    }
    if (place.macro < 0) return {};
    std::string text = "macro " + std::to_string(place.macro);
    if (!place.macroName.empty()) text += " \"" + place.macroName + "\"";
    if (place.action >= 0) text += ", action " + std::to_string(place.action);
    return text;
}

ProfileFileCheck checkProfileBytes(std::span<const std::uint8_t> bytes) {
    // The same size limits as CheckProfileFile apply, so bytes from any source are bounded before
    // the header is decoded.
    if (bytes.size() < kProfileImageBytes || bytes.size() >= kMaxFileSize) {
        return formatError(ProfileFileProblem::UnusableSize);
    }
    const auto raw = bytes.first<kProfileHeaderBytes>();
    const ProfileFileHeader header = ProfileFileHeader::decode(raw);
    if (const auto problem = headerProblem(header, raw); problem != ProfileFileProblem::None) {
        return formatError(problem);
    }
    if (const auto problem = contentProblem(bytes, header); problem != ProfileFileProblem::None) {
        return formatError(problem);
    }
    return keyboardProblem(bytes, header);
}

ProfileFileCheck CheckProfileFile(const std::string& path) {
    std::vector<std::uint8_t> content;
    return CheckProfileFile(path, content);
}

// content receives exactly the bytes that were checked, even when the check fails, so the caller
// decodes what was checked. It stays empty when nothing could be read.
ProfileFileCheck CheckProfileFile(const std::string& path, std::vector<std::uint8_t>& content) {
    content.clear();
    // Missing returns result 0, like a format error, while open and read failures return -2 and
    // running out of memory returns -3.
    if (!fileExists(path)) return {0, ProfileFileProblem::Missing, {}};
    std::error_code error;
    // The size is checked before reading, so a file of unusable size is never loaded into memory.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {-2, ProfileFileProblem::CannotOpen, {}};
    if (size < kProfileImageBytes || size >= kMaxFileSize) {
        return {0, ProfileFileProblem::UnusableSize, {}};
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const std::bad_alloc&) {
        return {-3, ProfileFileProblem::OutOfMemory, {}};
    }
    if (!bytes) return {-2, ProfileFileProblem::CannotOpen, {}};
    content = std::move(*bytes);
    return checkProfileBytes(content);
}

std::vector<std::uint8_t> encodeProfileFile(WorkingProfile& profile) {
    // The string area is packed first because its size fixes the header's total size and the
    // length of the buffer.
    const std::vector<std::uint8_t> area = profile.packStringArea();
    const auto header = ProfileFileHeader::forContent(
        static_cast<std::uint16_t>(profile.macros.size()), static_cast<std::uint32_t>(area.size()));
    // The buffer starts zeroed, so any byte that no part writes stays 0.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header.contentSize()), 0);
    const auto headerBytes = header.encode();
    std::copy(headerBytes.begin(), headerBytes.end(), bytes.begin());
    std::copy(profile.keyTableHeader.begin(), profile.keyTableHeader.end(),
              bytes.begin() + kProfileHeaderBytes);
    const std::span<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
        profile.entries[i].encodeTo(
            out.subspan(kEntriesOffset + i * kKeyEntryBytes).first<kKeyEntryBytes>());
    }
    for (std::size_t i = 0; i < profile.macros.size(); ++i) {
        profile.macros[i].encode(
            out.subspan(kProfileImageBytes + i * kMacroRecordBytes).first<kMacroRecordBytes>());
    }
    // The string area goes after the macro records, which is where decoding looks for it.
    std::copy(area.begin(), area.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(
                                  kProfileImageBytes + profile.macros.size() * kMacroRecordBytes));
    return bytes;
}

bool decodeProfileFile(std::span<const std::uint8_t> bytes, WorkingProfile& profile) {
    // Cleared first, so a refused file leaves an empty profile instead of a mix of old and new
    // content.
    profile.clear();
    // Only the size is checked here, with no header-field checks. contentProblem then covers what
    // is needed before the bytes are indexed.
    if (bytes.size() < kProfileImageBytes) return false;
    const ProfileFileHeader header = ProfileFileHeader::decode(bytes.first<kProfileHeaderBytes>());
    if (contentProblem(bytes, header) != ProfileFileProblem::None) return false;

    std::copy_n(bytes.begin() + kProfileHeaderBytes, kKeyTableHeaderBytes,
                profile.keyTableHeader.begin());
    for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
        profile.entries[i] = KeyEntry::decode(entryBytes(bytes, i));
    }
    profile.macros.reserve(header.macroCount);
    for (std::size_t i = 0; i < header.macroCount; ++i) {
        profile.macros.push_back(MacroRecord::decode(recordBytes(bytes, i)));
    }
    const auto area = bytes.subspan(kProfileImageBytes + header.macroCount * kMacroRecordBytes,
                                    header.stringBytes);
    for (std::size_t i = 0; i < kKeyTableEntries; ++i) {
        if (ownsText(profile.entries[i])) {
            // contentProblem has already checked every text offset, so textAt finds a terminated
            // text here.
            profile.setSlotText(i, textAt(area, profile.entries[i].value, true).text);
        }
    }
    return true;
}

bool SaveWorkingProfile(WorkingProfile& profile, const std::string& path) {
    return writeFileAtomically(path, encodeProfileFile(profile));
}

bool LoadWorkingProfile(WorkingProfile& profile, const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        // A missing file and an out-of-memory read both end with an empty profile and a false
        // result.
        if (fileExists(path)) bytes = readWholeFile(path);
    } catch (const std::bad_alloc&) {
        bytes.reset();
    }
    if (!bytes) {
        profile.clear();
        return false;
    }
    return decodeProfileFile(*bytes, profile);
}

bool NewProfileImage(const std::string& path) {
    // A default-constructed profile is saved as the new file.
    auto empty = std::make_unique<WorkingProfile>();
    return SaveWorkingProfile(*empty, path);
}

void NewProfileImage(WorkingProfile& profile) {
    profile.clear();
}

KeyboardCapture CaptureKeyboardProfile(DeviceLink& link, const std::string& path,
                                       std::u16string_view namePrefix) {
    KeyboardCapture capture;
    // An index outside 0..3 reads nothing and leaves the capture with its default outcome.
    const int active = link.keyboard().activeProfileIndex.load();
    if (active < 0 || active > 3) return capture;
    auto captured = std::make_unique<WorkingProfile>();
    bool macrosRead = true;
    {
        // No other thread's reports between the reads: the capture is one consistent state.
        const auto sequence = link.lockSequence();
        const LayerBytes defaultLayer = link.keyboard().defaultLayer();
        for (int p = 0; p < 3; ++p) {
            std::uint8_t raw[kLayerBytes];
            // A layer that fails to read aborts the whole capture with nothing saved; unlike
            // readKeyboardImage, no partial set of layers is kept.
            if (cmdReadKeymap(link, raw, p) != kDeviceOk) return capture;
            LayerBytes layer;
            std::copy(std::begin(raw), std::end(raw), layer.begin());
            const KeyEntryBlock block = decodeLayer(layer, defaultLayer);
            std::copy(block.begin(), block.end(),
                      captured->entries.begin() + p * kKeyEntriesPerBlock);
        }
        std::uint8_t head[kMacroStreamHeaderBytes];
        capture.macroReadResult = cmdReadMacro(link, head, sizeof head);
        macrosRead = capture.macroReadResult == kDeviceOk;
        std::optional<MacroStreamHeader> header;
        // The header is looked at only when its read succeeded. Without the magic, the macro list
        // stays empty and the macros still count as read.
        if (macrosRead) header = readMacroStreamHeader(head);
        if (header && header->hasMagic()) {
            std::vector<std::uint8_t> stream(header->totalSize);
            capture.macroReadResult = cmdReadMacro(link, stream.data(), header->totalSize);
            macrosRead = capture.macroReadResult == kDeviceOk;
            if (macrosRead) {
                DecodedMacroStream decoded = decodeMacroStream(stream, namePrefix);
                capture.macroError = decoded.error;
                // Macros decoded with an error are still saved to the file, but the outcome
                // reports them as unreadable.
                macrosRead = decoded.ok();
                captured->macros = std::move(decoded.macros);
            }
        }
    }
    // A capture that cannot be saved keeps the default outcome, the same as a failed read.
    if (!SaveWorkingProfile(*captured, path)) return capture;
    capture.outcome = macrosRead ? CaptureOutcome::Captured : CaptureOutcome::MacrosUnreadable;
    return capture;
}

}  // namespace tessera
