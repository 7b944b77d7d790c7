/*
 * Appends a text trace to a file, one line per event: a tag character, then hex bytes, a code or a
 * count; every line is flushed at once, and every method does nothing until open has succeeded.
 */
#include "vkbd/TraceLog.h"

namespace tessera::vkbd {

TraceLog::~TraceLog() {
    if (file_) std::fclose(file_);
}

bool TraceLog::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void TraceLog::line(const std::string& text) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void TraceLog::bytes(char tag, const std::uint8_t* data, std::size_t size) {
    if (!file_) return;
    static const char kHex[] = "0123456789abcdef";
    std::string text(1, tag);
    // One tag plus three characters per byte: a space and two lowercase hex digits.
    text.reserve(2 + size * 3);
    for (std::size_t i = 0; i < size; ++i) {
        text += ' ';
        text += kHex[data[i] >> 4];
        text += kHex[data[i] & 0x0F];
    }
    line(text);
}

void TraceLog::consumer(std::uint16_t code) {
    char text[8];
    // "C ffff" and its terminator fit the eight-byte buffer.
    std::snprintf(text, sizeof(text), "C %04x", code);
    line(text);
}

void TraceLog::presence(int count) {
    line("P " + std::to_string(count));
}

}  // namespace tessera::vkbd
