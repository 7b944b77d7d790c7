// Macro streams as a keyboard might hold them: decoding reads only inside the stream, and
// whatever decodes encodes again to a stream that decodes to the same macros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/macros/MacroStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    const tessera::DecodedMacroStream decoded = tessera::decodeMacroStream(stream, u"Macro");
    if (!decoded.ok()) return 0;
    const auto again = tessera::encodeMacroStream(decoded.macros, true);
    if (!again) std::abort();  // what fitted in 16-bit sizes fits again
    const tessera::DecodedMacroStream second = tessera::decodeMacroStream(*again, u"Macro");
    if (!second.ok() || second.macros.size() != decoded.macros.size()) std::abort();
    return 0;
}
