#pragma once
// How a second copy of the program reaches the running instance: a Unix socket per process
// ($XDG_RUNTIME_DIR/tessera-<pid>.sock, mode 0600), opened once the main window is tagged.
// A message is three little-endian 32-bit values {message, wParam, lParam}; the answer, four
// bytes, follows once the window has handled it. Only peers of the same user are served.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace tessera {

struct InstanceMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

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

// Sends one message to the instance listening on `path` and waits (up to `timeoutMs`) for its
// answer. False when nobody listens there or no answer came.
bool sendInstanceMessage(const std::string& path, const InstanceMessage& message,
                         int timeoutMs = 10000, std::uint32_t* answer = nullptr);

}  // namespace tessera
