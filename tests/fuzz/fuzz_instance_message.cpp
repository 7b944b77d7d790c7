// The instance socket's wire form, both ends: any twelve bytes a second process sends decode
// to a message that encodes back to the same bytes, and the sender's side reads whatever a
// listener answers (nothing, part of an answer, an answer in pieces, more than an answer)
// without hanging or reading past it.
//
// Input: the message's twelve bytes (padded with zeros), then the listener's answer as a
// stream of records: a length byte n (n % 8 bytes follow and are sent as one piece); once
// the input is used up the listener hangs up.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FuzzScratchFile.h"
#include "core/platform/InstanceMessage.h"
#include "core/platform/LittleEndian.h"

namespace {

using tessera::kInstanceMessageBytes;

int listenOn(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) abort();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0)
        abort();
    return fd;
}

bool readExactly(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = tessera::fuzz::makeScratchFile("fuzz-instance", "sock");
    static const int listener = listenOn(path);

    std::array<std::uint8_t, kInstanceMessageBytes> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    const tessera::InstanceMessage message = tessera::decodeInstanceMessage(bytes);
    if (tessera::encodeInstanceMessage(message) != bytes) abort();
    if (tessera::decodeInstanceMessage(tessera::encodeInstanceMessage(message)) != message) abort();

    // The listener's answer, in the pieces the input gives.
    std::vector<std::vector<std::uint8_t>> pieces;
    for (std::size_t at = std::min(size, bytes.size()); at < size;) {
        const std::size_t n = std::min<std::size_t>(data[at] % 8, size - at - 1);
        ++at;
        pieces.emplace_back(data + at, data + at + n);
        at += n;
    }
    std::vector<std::uint8_t> whole;
    for (const auto& piece : pieces) whole.insert(whole.end(), piece.begin(), piece.end());

    std::array<std::uint8_t, kInstanceMessageBytes> received{};
    bool receivedWhole = false;
    std::thread server([&] {
        const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) abort();
        receivedWhole = readExactly(peer, received.data(), received.size());
        for (const auto& piece : pieces)
            if (::send(peer, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
        ::close(peer);
    });
    std::uint32_t answer = 0xDEADBEEF;
    const bool ok = tessera::sendInstanceMessage(path, message, 5000, &answer);
    server.join();

    if (!receivedWhole || received != bytes) abort();
    if (ok != (whole.size() >= tessera::kInstanceAnswerBytes)) abort();
    if (ok && answer != tessera::le::u32(whole.data())) abort();
    if (!ok && answer != 0xDEADBEEF) abort();
    if (ok && tessera::encodeInstanceAnswer(answer) !=
                  std::array<std::uint8_t, 4>{whole[0], whole[1], whole[2], whole[3]})
        abort();
    return 0;
}
