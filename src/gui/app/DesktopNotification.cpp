/*
 * Sends Notify calls to the desktop notification service without waiting and collects the ids the
 * service returns. The service's ActionInvoked signal becomes actionInvoked only for those ids and
 * the default action.
 */
#include "gui/app/DesktopNotification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tessera {
namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";

}  // namespace

DesktopNotification::DesktopNotification(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Without a connected bus nothing is subscribed, and show also returns at once.
    if (!bus_.isConnected()) return;
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                 QString::fromLatin1(kInterface), QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
}

void DesktopNotification::show(const QString& summary, const QString& body,
                               const QString& actionText) {
    if (!bus_.isConnected()) return;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tessera")}};
    // The arguments are, in order: app name, replaces id 0 for a new message, icon name, summary,
    // body, actions as key/label pairs, hints, and expiry -1 for the server's default.
    notify << QStringLiteral("Tessera") << 0u << QStringLiteral("input-keyboard") << summary << body
           << QStringList{QStringLiteral("default"), actionText} << hints << -1;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (!reply.isError()) ids_.insert(reply.value());
            });
}

void DesktopNotification::onActionInvoked(uint id, const QString& action) {
    // ActionInvoked reaches this object for every application's messages, so ids not returned here
    // are ignored. This includes an action invoked before its Notify reply arrived.
    if (ids_.contains(id) && action == QLatin1String("default")) emit actionInvoked();
}

}  // namespace tessera
