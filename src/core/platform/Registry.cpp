/*
 * Keeps registry-like named values in an INI file, with the key path as section and the name as
 * key. A dword is stored as "dword:" and eight hex digits. A string is stored as is, or behind
 * "sz:" when it would otherwise start with a typed prefix, so each value reads back as the type it
 * was written as. AppSettings maps its sections to key paths and goes through the string calls.
 */
#include "core/platform/Registry.h"

#include <cstdio>

#include "core/platform/FileIo.h"
#include "core/platform/Ini.h"
#include "core/platform/UserFolders.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {

constexpr std::string_view kDwordPrefix = "dword:";
// Marks a string that would otherwise read as a typed value.
constexpr std::string_view kStringPrefix = "sz:";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only text is folded, so each prefix passed in must be lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// "dword:" and one to eight hexadecimal digits, nothing else.
std::optional<std::uint32_t> parseDword(std::string_view text) {
    if (!startsWithIgnoringCase(text, kDwordPrefix)) return std::nullopt;
    return parseHexDigits(text.substr(kDwordPrefix.size()), 8);
}

}  // namespace

Registry::Registry(std::string filePath) : filePath_(std::move(filePath)) {}

Registry Registry::forCurrentUser() {
    return Registry(UserFolders::configHome() + "TZ740LUX-MK/registry.ini");
}

std::optional<std::uint32_t> Registry::readDword(std::string_view keyPath,
                                                 std::string_view name) const {
    const auto raw = iniLookup(filePath_, keyPath, name);
    if (!raw) return std::nullopt;
    // A present value that is not a dword, such as plain text, also gives nullopt.
    return parseDword(*raw);
}

std::optional<std::string> Registry::readString(std::string_view keyPath,
                                                std::string_view name) const {
    auto raw = iniLookup(filePath_, keyPath, name);
    if (!raw) return std::nullopt;
    // Only one "sz:" is removed: a value written as "sz:x" is stored as "sz:sz:x" and reads back
    // as "sz:x".
    if (startsWithIgnoringCase(*raw, kStringPrefix)) return raw->substr(kStringPrefix.size());
    // A stored dword is not a string.
    if (parseDword(*raw)) return std::nullopt;
    return raw;
}

bool Registry::writeDword(std::string_view keyPath, std::string_view name, std::uint32_t value) {
    char text[16];
    // 255 becomes "dword:000000ff"; its fourteen characters and the terminator fit the buffer.
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    return makeParentFolders(filePath_) && iniWrite(filePath_, keyPath, name, text);
}

bool Registry::writeString(std::string_view keyPath, std::string_view name,
                           std::string_view value) {
    std::string stored(value);
    if (startsWithIgnoringCase(value, kDwordPrefix) ||
        startsWithIgnoringCase(value, kStringPrefix)) {
        stored.insert(0, kStringPrefix);
    }
    return makeParentFolders(filePath_) && iniWrite(filePath_, keyPath, name, stored);
}

namespace {

std::string settingsKeyPath(std::string_view section) {
    // Section Main gives Software\Tessera_Corvane\, then kAppTitle, then \Main.
    return "Software\\Tessera_Corvane\\" + std::string(kAppTitle) + "\\" + std::string(section);
}

}  // namespace

std::string AppSettings::getString(std::string_view section, std::string_view entry,
                                   std::string_view defaultValue) const {
    auto value = registry_.readString(settingsKeyPath(section), entry);
    // The default also covers an entry stored as a dword.
    return value ? std::move(*value) : std::string(defaultValue);
}

bool AppSettings::setString(std::string_view section, std::string_view entry,
                            std::string_view value) {
    return registry_.writeString(settingsKeyPath(section), entry, value);
}

}  // namespace tessera
