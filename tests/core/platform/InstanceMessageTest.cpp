#include "core/platform/InstanceMessage.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "ScratchFolder.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

// Whether the thread sleeps in the kernel (state S in its stat line).
bool asleep(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// The sender waits for the instance's answer. A signal whose handler does not ask for
// restarted calls (the program and tessera-cli handle some) may arrive meanwhile: the wait
// goes on and the answer is taken.
TEST(InstanceMessage, SignalWhileWaitingForTheAnswerDoesNotEndTheWait) {
    ScratchFolder scratch;
    const std::string path = scratch.path("instance.sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    static std::atomic<bool> handled;
    handled = false;
    struct sigaction handler {};
    handler.sa_handler = [](int) { handled = true; };
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGUSR1, &handler, &saved), 0);

    const pthread_t sender = ::pthread_self();
    const pid_t senderTid = ::gettid();
    std::array<std::uint8_t, kInstanceMessageBytes> received{};
    std::thread instance([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        if (::recv(peer, received.data(), received.size(), MSG_WAITALL) ==
            static_cast<ssize_t>(received.size())) {
            // The sender now waits for the answer; interrupt that wait, then answer.
            while (!asleep(senderTid)) std::this_thread::yield();
            ::pthread_kill(sender, SIGUSR1);
            while (!handled) std::this_thread::yield();
            const auto answer = encodeInstanceAnswer(0x01020304);
            ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::close(peer);
    });
    std::uint32_t answer = 0;
    const bool ok = sendInstanceMessage(path, {0x5452, 0x50524F46, 7}, 10000, &answer);
    instance.join();
    ::sigaction(SIGUSR1, &saved, nullptr);
    ::close(listener);

    EXPECT_TRUE(ok);
    EXPECT_EQ(answer, 0x01020304u);
    EXPECT_EQ(decodeInstanceMessage(received), (InstanceMessage{0x5452, 0x50524F46, 7}));
}

}  // namespace
}  // namespace tessera
