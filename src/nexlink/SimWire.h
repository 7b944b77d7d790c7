#pragma once
// The wire between libnexlink.so's sim backend (and `vkbd ctl`) and the virtual keyboard.
// Every message is a frame: a 4-byte little-endian length (type byte + payload), the type
// byte, then the payload. Header-only so that the library and vkbd share one definition.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace tessera::simwire {

enum class FrameType : std::uint8_t {
    Hello = 1,     // client -> vkbd: a device-library client; it gets presence and consumer codes
    Report = 2,    // client -> vkbd: one 64-byte configuration report
    Led = 3,       // client -> vkbd: the LED output report
    Control = 4,   // client -> vkbd: a `vkbd ctl` command, arguments separated by NUL bytes
    Reply = 0x81,  // vkbd -> client: the 64-byte reply to a report
    Consumer = 0x82,       // vkbd -> clients: a consumer-control report (2 bytes, LE code)
    Presence = 0x83,       // vkbd -> clients: keyboards attached now (1 byte)
    ControlResult = 0x84,  // vkbd -> ctl client: exit code byte, then the output text
};

// A frame larger than this is a broken peer; the connection is dropped.
inline constexpr std::size_t kMaxFrameBytes = 1u << 20;
inline constexpr std::size_t kReportBytes = 64;

inline std::vector<std::uint8_t> encodeFrame(FrameType type, const std::uint8_t* data,
                                             std::size_t size) {
    std::vector<std::uint8_t> frame(5 + size);
    const auto length = static_cast<std::uint32_t>(size + 1);
    for (int i = 0; i < 4; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    frame[4] = static_cast<std::uint8_t>(type);
    for (std::size_t i = 0; i < size; ++i) frame[5 + i] = data[i];
    return frame;
}

// Collects bytes from a stream socket and hands out whole frames.
class FrameReader {
  public:
    void append(const std::uint8_t* data, std::size_t size) {
        buffer_.insert(buffer_.end(), data, data + size);
    }
    // True with the next whole frame; false when more bytes are needed or the stream is broken.
    bool next(FrameType& type, std::vector<std::uint8_t>& payload) {
        if (broken_ || buffer_.size() - start_ < 4) return false;
        const std::uint8_t* p = buffer_.data() + start_;
        const std::uint32_t length =
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        if (length == 0 || length > kMaxFrameBytes) {
            broken_ = true;
            return false;
        }
        if (buffer_.size() - start_ < 4 + static_cast<std::size_t>(length)) return false;
        type = static_cast<FrameType>(p[4]);
        payload.assign(p + 5, p + 4 + length);
        start_ += 4 + length;
        if (start_ == buffer_.size()) {
            buffer_.clear();
            start_ = 0;
        } else if (start_ > 65536) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
        return true;
    }
    bool broken() const { return broken_; }

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

// NEXLINK_SIM_SOCKET, else $XDG_RUNTIME_DIR/nexlink/vkbd.sock (/tmp/nexlink-<uid>/ without it).
inline std::string defaultSocketPath() {
    if (const char* path = std::getenv("NEXLINK_SIM_SOCKET"); path && *path) return path;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/nexlink/vkbd.sock";
    return "/tmp/nexlink-" + std::to_string(getuid()) + "/vkbd.sock";
}

}  // namespace tessera::simwire
