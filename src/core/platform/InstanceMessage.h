#pragma once
// The message a second process sends to the running instance through its Unix socket
// (instanceSocketPath): three little-endian 32-bit values {message, wParam, lParam}; the
// answer, four little-endian bytes, follows once the window has handled it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessera {

struct InstanceMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;

    bool operator==(const InstanceMessage&) const = default;
};

inline constexpr std::size_t kInstanceMessageBytes = 12;
inline constexpr std::size_t kInstanceAnswerBytes = 4;

std::array<std::uint8_t, kInstanceMessageBytes> encodeInstanceMessage(const InstanceMessage& m);
InstanceMessage decodeInstanceMessage(const std::array<std::uint8_t, kInstanceMessageBytes>& bytes);
std::array<std::uint8_t, kInstanceAnswerBytes> encodeInstanceAnswer(std::uint32_t answer);

// Sends one message to the instance listening on `path` and waits (up to `timeoutMs`) for its
// answer. False when nobody listens there or no answer came.
bool sendInstanceMessage(const std::string& path, const InstanceMessage& message,
                         int timeoutMs = 10000, std::uint32_t* answer = nullptr);

}  // namespace tessera
