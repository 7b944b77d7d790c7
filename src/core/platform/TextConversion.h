#pragma once
// UTF-8 <-> UTF-16 for macro names, profile texts and UTF-16 settings files (stored as
// UTF-16, shown and looked up as UTF-8). Malformed input becomes U+FFFD; nothing is dropped
// silently.

#include <string>
#include <string_view>

namespace tessera {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace tessera
