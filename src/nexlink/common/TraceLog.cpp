/*
 * Appends trace lines to a file under a mutex, each optionally prefixed with a UTC timestamp to
 * the microsecond. bytes, consumer and presence format their record and pass it to line, which
 * writes and flushes it.
 */
#include "nexlink/common/TraceLog.h"

#include <chrono>
#include <ctime>

namespace tessera {

TraceLog::~TraceLog() {
    close();
}

void TraceLog::close() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

namespace {

std::string utcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The seconds come from to_time_t and the microseconds are the remainder of the epoch count.
    // The 19 date characters plus ".123456Z " fill 28 of the 40 bytes.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%06lldZ ", static_cast<long long>(micros));
    return text;
}

}  // namespace

bool TraceLog::open(const std::string& path, bool timestamps) {
    // close runs before the lock is taken because it locks the same non-recursive mutex itself.
    close();
    std::lock_guard lock(mutex_);
    file_ = std::fopen(path.c_str(), "a");
    timestamps_ = timestamps;
    return file_ != nullptr;
}

void TraceLog::line(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    if (timestamps_) std::fputs(utcTimestamp().c_str(), file_);
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    // Flushing each line lets a reader following the file see it at once.
    std::fflush(file_);
}

void TraceLog::bytes(char tag, const std::uint8_t* data, std::size_t size) {
    if (!file_) return;
    static const char kHex[] = "0123456789abcdef";
    std::string text(1, tag);
    // Each byte adds a space and two hex digits, so tag '>' with bytes 04 03 gives "> 04 03".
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
    std::snprintf(text, sizeof(text), "C %04x", code);
    line(text);
}

void TraceLog::presence(int count) {
    line("P " + std::to_string(count));
}

}  // namespace tessera
