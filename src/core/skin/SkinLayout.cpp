/*
 * Reads skin layout values through iniRead, treating an empty value as missing and falling back to
 * defaults. Rectangles are parsed from "x,y,w,h" text with integer scans checked against int
 * range, and an unreadable rectangle becomes the placeholder.
 */
#include "core/skin/SkinLayout.h"

#include <limits>

#include "core/platform/Ini.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {

constexpr std::size_t kValueCapacity = 2048;
constexpr std::size_t kLinkCapacity = 260;

// One "%d" conversion: optional blanks, an optional sign, decimal digits. Advances `text`
// past the number; false when no number starts here or it does not fit an int.
bool scanInt(std::string_view& text, int& out) {
    std::size_t pos = 0;
    const std::optional<long long> value = scanDecimal(text, pos);
    // A number outside int range, such as 3000000000, fails here and leaves `text` where it was.
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(*value);
    text.remove_prefix(pos);
    return true;
}

}  // namespace

SkinLayout::SkinLayout(std::string iniPath) : iniPath_(std::move(iniPath)) {}

std::string SkinLayout::value(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const {
    std::string v = iniRead(iniPath_, section, key, "", kValueCapacity);
    if (v.empty()) return std::string(defaultValue);
    return v;
}

std::string SkinLayout::backgroundName() const {
    return value(kSkinScreenSection, "Main", "");
}

std::string SkinLayout::maskName() const {
    return value(kSkinScreenSection, "Mask", backgroundName());
}

std::string SkinLayout::link(std::string_view defaultAddress) const {
    std::string v = iniRead(iniPath_, kSkinScreenSection, "Link", "", kLinkCapacity);
    // The default is cut to 259 characters, the most a value read here can hold.
    if (v.empty()) return std::string(defaultAddress.substr(0, kLinkCapacity - 1));
    return v;
}

SkinRect SkinLayout::rect(std::string_view key, std::string_view section) const {
    // A missing key yields "1,1,1,1,x", which parses to (1, 1, 1, 1) with ",x" ignored; a broken
    // value falls back to the same rectangle.
    return parseRect(value(section, key, kSkinMissingRect)).value_or(missingRect());
}

std::optional<SkinRect> SkinLayout::parseRect(std::string_view text) {
    int n[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // "%d,%d": the comma must follow the number directly.
            if (text.empty() || text.front() != ',') return std::nullopt;
            text.remove_prefix(1);
        }
        if (!scanInt(text, n[i])) return std::nullopt;
    }
    // Example: "4,5,60,20" gives {4, 5, 60, 20}, while "4,5,60" fails because no comma follows the
    // third number.
    return SkinRect{n[0], n[1], n[2], n[3]};
}

}  // namespace tessera
