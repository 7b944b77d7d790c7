#pragma once
// The traffic trace: one line per report, flushed at once so that a reader (a test, a
// developer with tail -f) sees it immediately.
//   "> " request bytes, "< " reply bytes, "L " LED status bytes,
//   "C " four hex digits of a consumer code, "P " keyboards attached.
// vkbd writes its --trace file with it, and libnexlink.so its NEXLINK_TRACE file, each line
// after a UTC timestamp ("2026-12-15T10:31:02.123456Z > 04 03 ..."), so that the two traces
// compare line by line. Lines may come from several threads.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tessera {

class TraceLog {
  public:
    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Appends to path; false when it cannot be opened. Without a file every call is a no-op.
    bool open(const std::string& path, bool timestamps = false);
    bool isOpen() const { return file_ != nullptr; }
    void close();
    void bytes(char tag, const std::uint8_t* data, std::size_t size);
    void consumer(std::uint16_t code);
    void presence(int count);

  private:
    void line(const std::string& text);
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool timestamps_ = false;
};

}  // namespace tessera
