#include "gui/app/InstanceChannel.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <array>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessera {
namespace {

constexpr qint64 kMessageBytes = 12;

void putU32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* in) {
    return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
           std::uint32_t{in[3]} << 24;
}

bool peerIsSameUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) !=
        0) {
        return false;
    }
    return credentials.uid == getuid();
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    return poll(&entry, 1, timeoutMs) == 1 && (entry.revents & events) != 0;
}

}  // namespace

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::acceptPending);
}

InstanceServer::~InstanceServer() {
    close();
}

bool InstanceServer::listen(const QString& path) {
    close();
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) return false;
    ::chmod(QFile::encodeName(path).constData(), 0600);
    path_ = path;
    return true;
}

void InstanceServer::close() {
    if (server_->isListening()) server_->close();
    if (!path_.isEmpty()) QFile::remove(path_);
    path_.clear();
}

void InstanceServer::acceptPending() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() >= kMessageBytes) readMessage(socket);
    }
}

void InstanceServer::readMessage(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kMessageBytes || socket->property("handled").toBool()) return;
    socket->setProperty("handled", true);  // one message per connection
    std::array<std::uint8_t, kMessageBytes> bytes{};
    socket->read(reinterpret_cast<char*>(bytes.data()), kMessageBytes);
    const InstanceMessage message{getU32(&bytes[0]), getU32(&bytes[4]), getU32(&bytes[8])};
    const std::uint32_t result = handler_ ? handler_(message) : 0;
    std::array<std::uint8_t, 4> answer{};
    putU32(answer.data(), result);
    if (socket->state() == QLocalSocket::ConnectedState) {
        socket->write(reinterpret_cast<const char*>(answer.data()), 4);
        socket->flush();
        socket->disconnectFromServer();
    }
}

bool sendInstanceMessage(const std::string& path, const InstanceMessage& message, int timeoutMs,
                         std::uint32_t* answer) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    std::array<std::uint8_t, kMessageBytes> bytes{};
    putU32(&bytes[0], message.message);
    putU32(&bytes[4], message.wParam);
    putU32(&bytes[8], message.lParam);
    ok = ok && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == kMessageBytes;

    std::array<std::uint8_t, 4> reply{};
    std::size_t received = 0;
    while (ok && received < reply.size()) {
        if (!waitFor(fd, POLLIN, timeoutMs)) {
            ok = false;
            break;
        }
        const ssize_t n = ::recv(fd, reply.data() + received, reply.size() - received, 0);
        if (n <= 0)
            ok = false;
        else
            received += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (ok && answer) *answer = getU32(reply.data());
    return ok;
}

}  // namespace tessera
