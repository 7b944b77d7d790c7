// Profile files from anywhere: the check and the load never read outside the file, a file
// the check accepts always loads, and a loaded profile saves to a well-formed file (one the
// check accepts when it accepted the original).
// Each input is tried twice: as it is, and with its header made consistent with its length
// (sizes and checksum), so that changes to the key table, the macro records and the string
// area reach the decoder instead of stopping at the header check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "core/macros/MacroRecord.h"
#include "core/platform/LittleEndian.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileFileHeader.h"

namespace {

void checkAndLoad(std::span<const std::uint8_t> bytes) {
    const tessera::ProfileFileCheck check = tessera::checkProfileBytes(bytes);
    auto profile = std::make_unique<tessera::WorkingProfile>();
    const bool loaded = tessera::decodeProfileFile(bytes, *profile);
    if (check.valid() && !loaded) std::abort();
    if (loaded) {
        // Saved again, the file is well formed; what the keyboard would hold otherwise (a
        // key playing a missing macro, a repeat count of 0, a delay too long) stays refused,
        // and only that.
        using P = tessera::ProfileFileProblem;
        const P problem = tessera::checkProfileBytes(tessera::encodeProfileFile(*profile)).problem;
        if (problem != P::None && problem != P::ZeroRepeat && problem != P::DelayTooLong &&
            problem != P::MacroNotInFile) {
            std::abort();
        }
        if (check.valid() && problem != P::None) std::abort();
    }
}

// The header a writer would have put in front of this content: macro count kept where the
// records fit, the rest of the file as string area, total size and checksum to match.
std::vector<std::uint8_t> withConsistentHeader(std::span<const std::uint8_t> bytes) {
    using namespace tessera;
    std::vector<std::uint8_t> fixed(bytes.begin(), bytes.end());
    if (fixed.size() < kProfileImageBytes) return fixed;
    const std::size_t records = (fixed.size() - kProfileImageBytes) / kMacroRecordBytes;
    const std::uint16_t macros =
        static_cast<std::uint16_t>(std::min<std::size_t>(le::u16(&fixed[14]) % 101, records));
    le::put16(&fixed[0], ProfileFileHeader::kSignature);
    le::put16(&fixed[2], kProfileHeaderBytes);
    le::put16(&fixed[4], ProfileFileHeader::kVersion);
    le::put16(&fixed[6], 1);
    le::put32(&fixed[8], static_cast<std::uint32_t>(fixed.size()));
    le::put16(&fixed[12], ProfileFileHeader::kEntryCount);
    le::put16(&fixed[14], macros);
    le::put32(&fixed[16], static_cast<std::uint32_t>(fixed.size() - kProfileImageBytes -
                                                     macros * kMacroRecordBytes));
    fixed[30] &= 1;
    fixed[31] = ProfileFileHeader::checksumOf(
        std::span<const std::uint8_t, kProfileHeaderBytes>(fixed.data(), kProfileHeaderBytes));
    return fixed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    checkAndLoad(bytes);
    const std::vector<std::uint8_t> fixed = withConsistentHeader(bytes);
    checkAndLoad(fixed);
    return 0;
}
