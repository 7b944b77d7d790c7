#pragma once
// The desktop's notification service (org.freedesktop.Notifications) on the test's session
// bus: keeps what it is asked to show, and clicks a message's default action.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessera::test {

class FakeNotifications : public QDBusVirtualObject {
  public:
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
    };
    FakeNotifications();
    ~FakeNotifications() override;
    // Takes the service's name; false when another holds it or there is no bus.
    bool start();
    const QList<Shown>& shown() const { return shown_; }
    // The user clicks the notification `number` (1, 2, ...).
    void invokeDefaultAction(uint number);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return {}; }

  private:
    QDBusConnection bus_;
    QList<Shown> shown_;
};

}  // namespace tessera::test
