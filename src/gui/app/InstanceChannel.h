#pragma once
// How a second copy of the program reaches the running instance: a Unix socket per process
// ($XDG_RUNTIME_DIR/tessera-<pid>.sock, mode 0600), opened once the main window is tagged.
// The message's wire form is core's (InstanceMessage.h). Only peers of the same user are
// served.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/platform/InstanceMessage.h"

class QLocalServer;
class QLocalSocket;

namespace tessera {

class InstanceServer : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<std::uint32_t(const InstanceMessage&)>;

    InstanceServer(Handler handler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens on `path` (a stale file of that name is replaced). False when it cannot.
    bool listen(const QString& path);
    // Stops listening and removes the socket file.
    void close();
    QString path() const { return path_; }

  private:
    void acceptPending();
    void readMessage(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_;
    QString path_;
};

}  // namespace tessera
