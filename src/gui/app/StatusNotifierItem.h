#pragma once
// The program's entry in a StatusNotifier host (the tray of Plasma, waybar, GNOME's
// AppIndicator extension, and the hosts on Wayland): the org.kde.StatusNotifierItem object
// under a name of its own on the session bus, with its icon, tooltip and a com.canonical.dbusmenu
// menu, registered with the org.kde.StatusNotifierWatcher. Registering again after the panel
// restarted is `registerWithWatcher` once more.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QIcon>

class QMenu;

namespace tessera {

class DBusMenuExporter;

class StatusNotifierItem : public QDBusVirtualObject {
    Q_OBJECT
  public:
    StatusNotifierItem(QMenu* menu, QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Asks the watcher to show the item (answered later: `registeredChanged`).
    void registerWithWatcher();
    // The watcher went away: the item is shown nowhere until it registers again.
    void forgetRegistration();
    bool registered() const { return registered_; }
    const QString& serviceName() const { return service_; }

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  signals:
    // The host's primary action (usually a click on the icon).
    void activated();
    void registeredChanged(bool registered);

  private:
    QVariantMap properties() const;
    void sendSignal(const char* name);

    QDBusConnection bus_;
    QString service_;
    DBusMenuExporter* menu_ = nullptr;
    QIcon icon_;
    QString toolTip_;
    bool exported_ = false;
    bool registered_ = false;
};

}  // namespace tessera
