#pragma once
// Delays typed into the macro editor: whole milliseconds, a multiple of 10 from 0 to 40000.

#include <cstdint>
#include <string_view>

namespace tessera {

struct TypedDelay {
    std::uint32_t delay = 0;
    // The entry was above 40000 (or negative): the editor shows "MACRO_ACTION_ERR_DELAY_MAX"
    // formatted with 40000; the delay is then 40000.
    bool exceededMaximum = false;
};

// Read as an unsigned decimal number: leading blanks and one sign are accepted, reading
// stops at the first other character; no digits give 0, a negative number or one that
// overflows counts as above 40000. The result is rounded down to a multiple of 10.
TypedDelay parseTypedDelay(std::string_view text);

// At most 40000, rounded down to a multiple of 10.
std::uint32_t roundDelay(std::uint64_t milliseconds);

}  // namespace tessera
