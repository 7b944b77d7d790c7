/*
 * Reads and edits INI text files stored as UTF-8, UTF-8 with a byte-order mark, or UTF-16 in
 * either byte order, turning each into UTF-8 text on load. Lookups go through IniDocument, which
 * loads the file again on every call. iniWrite decodes the bytes, rewrites the text with
 * updatedText and encodes it back in the encoding it was read in, so a UTF-16 file stays UTF-16.
 * Lines are split by forEachLine and classified by parseLine. iniWrite holds a process-wide mutex
 * for its whole read-modify-write and replaces the file through writeFileAtomically.
 */
#include "core/platform/Ini.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/platform/FileIo.h"
#include "core/platform/IniDocument.h"
#include "core/platform/TextConversion.h"

namespace tessera {

namespace {

// decode records it so that encode writes the file back with the same byte-order mark.
enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The UTF-16 units after the byte-order mark; an odd last byte becomes U+FFFD.
std::string utf16BytesToUtf8(const std::vector<std::uint8_t>& bytes, bool littleEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starts at 2 to skip the byte-order mark that decode has already matched. A 5-byte file gives
    // one unit from bytes 2 and 3, then U+FFFD for byte 4.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const std::uint8_t first = littleEndian ? bytes[i] : bytes[i + 1];
        const std::uint8_t second = littleEndian ? bytes[i + 1] : bytes[i];
        units.push_back(static_cast<char16_t>(first | (second << 8)));
    }
    if (bytes.size() % 2 != 0) units.push_back(u'\uFFFD');
    return utf16ToUtf8(units);
}

// UTF-8 to UTF-16 bytes with a byte-order mark.
std::vector<std::uint8_t> utf8ToUtf16Bytes(std::string_view text, bool littleEndian) {
    std::vector<std::uint8_t> out;
    out.reserve(2 + text.size() * 2);
    auto put = [&](char16_t unit) {
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        const auto low = static_cast<std::uint8_t>(unit & 0xFF);
        out.push_back(littleEndian ? low : high);
        out.push_back(littleEndian ? high : low);
    };
    // Always writes a mark, so that decode recognises the byte order on the next load.
    put(u'\uFEFF');
    for (const char16_t unit : utf8ToUtf16(text)) put(unit);
    return out;
}

struct IniText {
    Encoding encoding = Encoding::Utf8;
    std::string text;  // UTF-8 without a byte-order mark
};

// Only the first bytes decide: FF FE or FE FF selects UTF-16, and anything else is taken as UTF-8
// unchanged, with a leading UTF-8 byte-order mark removed and remembered.
IniText decode(const std::vector<std::uint8_t>& bytes) {
    IniText result;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        result.encoding = Encoding::Utf16Le;
        result.text = utf16BytesToUtf8(bytes, true);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        result.encoding = Encoding::Utf16Be;
        result.text = utf16BytesToUtf8(bytes, false);
    } else {
        result.text.assign(bytes.begin(), bytes.end());
        if (result.text.starts_with(kUtf8Bom)) {
            result.encoding = Encoding::Utf8Bom;
            result.text.erase(0, kUtf8Bom.size());
        }
    }
    return result;
}

std::vector<std::uint8_t> encode(const IniText& file) {
    switch (file.encoding) {
        case Encoding::Utf16Le:
            return utf8ToUtf16Bytes(file.text, true);
        case Encoding::Utf16Be:
            return utf8ToUtf16Bytes(file.text, false);
        case Encoding::Utf8Bom: {
            std::vector<std::uint8_t> out(kUtf8Bom.begin(), kUtf8Bom.end());
            out.insert(out.end(), file.text.begin(), file.text.end());
            return out;
        }
        case Encoding::Utf8:
            break;
    }
    // Plain UTF-8, which includes any file read without a mark, is written back byte for byte.
    return {file.text.begin(), file.text.end()};
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of the file: [begin, end) is its content without the line break.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;  // start of the following line
};

// The first character after trimming blanks decides the kind, so ";a=b" is a comment and "[a=b" is
// a section. A section name runs to the first ']' or, without one, to the line's end. A key line
// splits at its first '=', so the value may itself hold '=' or ']'. Any other line keeps IniLine's
// default kind.
IniLine parseLine(std::string_view content) {
    IniLine parsed;
    const std::string_view text = iniTrimmed(content);
    if (text.empty()) return parsed;
    if (text.front() == ';' || text.front() == '#') {
        parsed.kind = IniLineKind::Comment;
    } else if (text.front() == '[') {
        const auto close = text.find(']');
        parsed.kind = IniLineKind::Section;
        parsed.name =
            iniTrimmed(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
    } else if (const auto equals = text.find('='); equals != std::string_view::npos) {
        parsed.kind = IniLineKind::Key;
        parsed.name = iniTrimmed(text.substr(0, equals));
        parsed.value = iniTrimmed(text.substr(equals + 1));
    }
    return parsed;
}

template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t position = 0;
    while (position < text.size()) {
        const auto newline = text.find('\n', position);
        Line line{position, newline == text.npos ? text.size() : newline,
                  newline == text.npos ? text.size() : newline + 1};
        if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
        if (!visit(line)) return;
        position = line.next;
    }
}

bool breaksLines(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// Quotes a value with a blank at either end, because parseLine's trimming would otherwise drop
// those blanks. It also wraps a value that is already enclosed in a matching pair of quotes once
// more, so 'x' is written as "'x'".
std::string valueAsWritten(std::string_view value) {
    const bool needsQuotes =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                           (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                            value.back() == value.front()));
    if (!needsQuotes) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

// Only the first section whose name matches, ignoring ASCII case, is searched, and only up to the
// next section header. Its first matching key line is replaced in place and keeps its own line
// break. Without the key, the entry goes right after the section's last non-blank line, so blank
// lines before the next section stay below it. Without the section, a new one is appended at the
// end. Breaks are CRLF as soon as one CRLF appears anywhere in the text.
std::string updatedText(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string_view wantedSection = iniTrimmed(section);
    const std::string_view wantedKey = iniTrimmed(key);
    const std::string newline = text.find("\r\n") != text.npos ? "\r\n" : "\n";
    const std::string entry = std::string(wantedKey) + "=" + valueAsWritten(value);

    bool inSection = false;
    bool sectionSeen = false;
    std::optional<Line> keyLine;
    // Starts at the section header, so an empty section gets the entry directly below its header.
    std::optional<Line> lastContentLine;  // last non-blank line of the wanted section
    forEachLine(text, [&](const Line& line) {
        const IniLine parsed = parseLine(text.substr(line.begin, line.end - line.begin));
        if (parsed.kind == IniLineKind::Section) {
            if (inSection) return false;
            inSection = iniNamesMatch(parsed.name, wantedSection);
            if (inSection) {
                sectionSeen = true;
                lastContentLine = line;
            }
        } else if (inSection) {
            if (parsed.kind == IniLineKind::Key && iniNamesMatch(parsed.name, wantedKey)) {
                keyLine = line;
                return false;
            }
            if (parsed.kind != IniLineKind::Other ||
                !iniTrimmed(text.substr(line.begin, line.end - line.begin)).empty()) {
                lastContentLine = line;
            }
        }
        return true;
    });

    std::string result;
    if (keyLine) {
        result.append(text.substr(0, keyLine->begin));
        result.append(entry);
        result.append(text.substr(keyLine->end));
    } else if (sectionSeen) {
        const Line& after = *lastContentLine;
        result.append(text.substr(0, after.end));
        result.append(newline);
        result.append(entry);
        // Keep the original line break of the line we inserted after.
        if (after.next > after.end) {
            result.append(text.substr(after.end));
        } else {
            result.append(newline);
        }
    } else {
        result.append(text);
        if (!result.empty() && result.back() != '\n') result.append(newline);
        result.append("[" + std::string(wantedSection) + "]" + newline + entry + newline);
    }
    return result;
}

// Writes of one process to the same file never interleave their read-modify-write.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Counts UTF-8 characters by their lead bytes and cuts just before the first lead byte past the
// limit, so a multibyte character is never split. For example, "héllo" with a limit of 2 gives
// "hé", which is three bytes.
std::string cutToCharacters(std::string_view text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        if (characters == maxCharacters) return std::string(text.substr(0, i));
        ++characters;
    }
    return std::string(text);
}

std::string_view iniTrimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Folds only ASCII letters, so every other byte, including each byte of a non-ASCII character,
// must match exactly.
bool iniNamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

std::optional<std::string> iniFileText(const std::string& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    // Returns the decoded text without any byte-order mark, and nullopt only when the file cannot
    // be read.
    return decode(*bytes).text;
}

// Visits every line, blank ones included, and never stops early.
void forEachIniLine(std::string_view text, const std::function<void(const IniLine&)>& visit) {
    forEachLine(text, [&](const Line& line) {
        visit(parseLine(text.substr(line.begin, line.end - line.begin)));
        return true;
    });
}

// Reads through a freshly loaded IniDocument, as iniRead does, so each call reads the whole file
// again.
std::optional<std::string> iniLookup(const std::string& path, std::string_view section,
                                     std::string_view key) {
    return IniDocument::load(path).lookup(section, key);
}

std::string iniRead(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view defaultValue, std::size_t capacity) {
    return IniDocument::load(path).read(section, key, defaultValue, capacity);
}

bool iniWrite(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value) {
    // Rejects input that would not read back as the same entry. A line break would split it, and a
    // ']' in the section would end its header early. A key containing '=' or starting with ';',
    // '#' or '[' would parse as another key, a comment or a section.
    const std::string_view cleanKey = iniTrimmed(key);
    if (cleanKey.empty() || breaksLines(section) || breaksLines(key) || breaksLines(value) ||
        section.find(']') != section.npos || cleanKey.find('=') != cleanKey.npos ||
        cleanKey.front() == ';' || cleanKey.front() == '#' || cleanKey.front() == '[') {
        return false;
    }
    std::lock_guard lock(writeMutex());
    // A missing file starts as empty plain UTF-8 text, so the first write creates a new UTF-8
    // file.
    IniText file;
    if (const auto bytes = readWholeFile(path)) {
        file = decode(*bytes);
    } else if (fileExists(path)) {
        return false;  // present but unreadable: never replace it blindly
    }
    file.text = updatedText(file.text, section, key, value);
    return writeFileAtomically(path, encode(file));
}

}  // namespace tessera
