#include "core/macros/MacroDelay.h"

#include <algorithm>

#include "core/macros/MacroRecord.h"

namespace tessera {

std::uint32_t roundDelay(std::uint64_t milliseconds) {
    const std::uint64_t clamped = std::min<std::uint64_t>(milliseconds, kMaxMacroDelayMs);
    return static_cast<std::uint32_t>(clamped - clamped % 10);
}

TypedDelay parseTypedDelay(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Anything above the maximum is simply "too large", so the value stops growing there.
    constexpr std::uint64_t kTooLarge = kMaxMacroDelayMs + 1;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(value * 10 + static_cast<std::uint64_t>(text[i] - '0'), kTooLarge);
    }
    // An unsigned read turns a negative number into a huge one.
    if ((negative && value != 0) || value > kMaxMacroDelayMs) {
        return TypedDelay{kMaxMacroDelayMs, true};
    }
    return TypedDelay{roundDelay(value), false};
}

}  // namespace tessera
