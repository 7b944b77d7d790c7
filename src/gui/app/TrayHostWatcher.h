#pragma once
// Tells whether a notification area exists, and when one comes or goes: a StatusNotifier host
// (the `org.kde.StatusNotifierWatcher` service on the session bus with a host registered) or
// an XEmbed tray manager (the owner of the X selection `_NET_SYSTEM_TRAY_S<screen>`, on X11
// only). Driven by the bus's and the X server's own notices; nothing is polled. A panel that
// restarts shows as gone, then here again: `statusNotifierHostChanged` / `xembedTrayChanged`
// are emitted for each change.

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>
#include <cstdint>

class QDBusServiceWatcher;

namespace tessera {

class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit TrayHostWatcher(QObject* parent = nullptr);
    ~TrayHostWatcher() override;

    // A StatusNotifier host is registered with the watcher.
    bool hasStatusNotifierHost() const { return statusNotifierHost_; }
    // An XEmbed tray manager owns the tray selection of the primary screen.
    bool hasXEmbedTray() const { return xembedOwner_ != 0; }
    bool hasTray() const { return hasStatusNotifierHost() || hasXEmbedTray(); }
    // Both answers are known (the bus has answered the first question).
    bool settled() const { return settled_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    void statusNotifierHostChanged(bool present);
    void xembedTrayChanged(bool present);
    void settledChanged();

  private slots:
    void onHostRegistered();
    void onHostUnregistered();

  private:
    void watchStatusNotifier();
    void askWhetherHostIsRegistered();
    void setStatusNotifierHost(bool present);
    void watchXEmbed();
    void lookUpXEmbedOwner();

    QDBusConnection bus_;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
    bool statusNotifierHost_ = false;
    bool settled_ = false;
    // X11 only: the connection Qt uses, the selection's atom, its owner window (0: none).
    void* xcb_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selectionAtom_ = 0;
    std::uint32_t managerAtom_ = 0;
    std::uint32_t xembedOwner_ = 0;
};

}  // namespace tessera
