/*
 * Stands in for the desktop notification service on a bus connection of its own. start() registers
 * this object at the service path and then takes the service name. handleMessage() answers Notify
 * calls by keeping what they show and replying with a running number. invokeDefaultAction() sends
 * ActionInvoked for such a number, as a click would. The destructor gives up the name and the
 * object and drops the connection.
 */
#include "support/FakeNotifications.h"

#include <QDBusMessage>
#include <QVariant>

namespace tessera::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A connection of its own, so that the program's messages to the service cross the bus.
QDBusConnection ownConnection() {
    // The counter gives each instance its own connection name, since connectToBus with a name
    // already in use returns that connection rather than a new one.
    static int n = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("notifications-%1").arg(++n));
}

}  // namespace

FakeNotifications::FakeNotifications() : bus_(ownConnection()) {}

FakeNotifications::~FakeNotifications() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(bus_.name());
}

bool FakeNotifications::start() {
    return bus_.registerVirtualObject(kPath, this) && bus_.registerService(kService);
}

void FakeNotifications::invokeDefaultAction(uint number) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << number << QStringLiteral("default");
    bus_.send(signal);
}

bool FakeNotifications::handleMessage(const QDBusMessage& message,
                                      const QDBusConnection& connection) {
    const QList<QVariant> in = message.arguments();
    // Notify has eight arguments, and indexes 3, 4 and 5 are the summary, body and actions. The
    // reply is the notification's 1-based place in shown_, the number invokeDefaultAction expects.
    // For example, the second message gets 2.
    if (message.member() == QLatin1String("Notify") && in.size() == 8) {
        shown_.append({in[3].toString(), in[4].toString(), in[5].toStringList()});
        return connection.send(message.createReply(uint(shown_.size())));
    }
    return false;
}

}  // namespace tessera::test
