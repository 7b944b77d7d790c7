#pragma once
// One message through the desktop's notification service (org.freedesktop.Notifications on
// the session bus), with an action button; `actionInvoked` tells when the user chose it in
// any of them.
// Without a bus or a service nothing is shown and nothing fails.

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

namespace tessera {

class DesktopNotification : public QObject {
    Q_OBJECT
  public:
    explicit DesktopNotification(QDBusConnection bus, QObject* parent = nullptr);

    // Sends the message (answered later); `actionText` labels the default action.
    void show(const QString& summary, const QString& body, const QString& actionText);

  signals:
    void actionInvoked();

  private slots:
    void onActionInvoked(uint id, const QString& action);

  private:
    QDBusConnection bus_;
    QSet<uint> ids_;  // the service's numbers for the messages shown
};

}  // namespace tessera
