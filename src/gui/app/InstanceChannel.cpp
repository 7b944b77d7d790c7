/*
 * Serves the instance socket. Each accepted connection is checked for the peer's user id, and then
 * one fixed-size message is read, passed to the handler, and answered with the handler's number
 * before the server disconnects.
 */
#include "gui/app/InstanceChannel.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <array>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessera {
namespace {

constexpr qint64 kMessageBytes = kInstanceMessageBytes;

bool peerIsSameUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // If the peer's credentials cannot be read, the peer is refused.
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) !=
        0) {
        return false;
    }
    return credentials.uid == getuid();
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
    // Removes a leftover socket file so that listen does not fail on it.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) return false;
    ::chmod(QFile::encodeName(path).constData(), 0600);
    path_ = path;
    return true;
}

void InstanceServer::close() {
    if (server_->isListening()) server_->close();
    // path_ is set only after a successful listen, so only a file this server bound is deleted.
    // Because listen calls close first, listening again removes the earlier file.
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
        // A message that is already buffered is read now instead of waiting for a later readyRead.
        if (socket->bytesAvailable() >= kMessageBytes) readMessage(socket);
    }
}

void InstanceServer::readMessage(QLocalSocket* socket) {
    // A short read waits for the next readyRead. The handled mark makes the connection ignore any
    // bytes after its first message.
    if (socket->bytesAvailable() < kMessageBytes || socket->property("handled").toBool()) return;
    socket->setProperty("handled", true);  // one message per connection
    std::array<std::uint8_t, kInstanceMessageBytes> bytes{};
    socket->read(reinterpret_cast<char*>(bytes.data()), kMessageBytes);
    const InstanceMessage message = decodeInstanceMessage(bytes);
    // Without a handler, the answer is 0.
    const std::uint32_t result = handler_ ? handler_(message) : 0;
    const auto answer = encodeInstanceAnswer(result);
    // A peer that has already left gets no answer, although its message was still handled.
    if (socket->state() == QLocalSocket::ConnectedState) {
        socket->write(reinterpret_cast<const char*>(answer.data()), answer.size());
        socket->flush();
        socket->disconnectFromServer();
    }
}

}  // namespace tessera
