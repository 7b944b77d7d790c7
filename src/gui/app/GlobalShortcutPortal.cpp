/*
 * Drives the GlobalShortcuts portal in three asynchronous steps: a Properties.Get of the
 * interface's version tells whether it exists, CreateSession makes a session, and BindShortcuts
 * binds the next-profile shortcut. Each answer comes on its own Request object, so request
 * subscribes there first, and pendingMethod_ tells the single onResponse slot which call it is
 * answering. Activated signals for the stored session then emit nextProfileRequested.
 */
#include "gui/app/GlobalShortcutPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tessera {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

}  // namespace

}  // namespace tessera

// The type must be known to the meta-type system before QtDBus can register it, and the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(tessera::PortalShortcut)

namespace tessera {

GlobalShortcutPortal::GlobalShortcutPortal(QDBusConnection bus, QString description,
                                           QObject* parent)
    : QObject(parent), bus_(std::move(bus)), description_(std::move(description)) {
    // Registering the list as well lets QVariant::fromValue(shortcuts) be marshalled as a(sa{sv}).
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

void GlobalShortcutPortal::start() {
    if (!bus_.isConnected()) return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // No portal, or one without global shortcuts: nothing to do.
        if (w->isError()) return;
        // Activated is subscribed before any session exists; onActivated drops signals until
        // session_ is set.
        bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusMessage)));
        createSession();
    });
}

void GlobalShortcutPortal::request(const QString& method, const QList<QVariant>& arguments,
                                   const QString& token) {
    // The portal answers on a request object named after our bus name and the token; listen
    // there before calling, so the answer cannot come first.
    const QString sender = bus_.baseService().mid(1).replace('.', '_');
    // The unique bus name loses its leading colon and has its dots turned into underscores, so
    // :1.42 with token tessera_bind gives .../request/1_42/tessera_bind.
    const QString path = kPath + QStringLiteral("/request/") + sender + '/' + token;
    bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this,
                 SLOT(onResponse(uint, QVariantMap)));
    // Set before the call, so the Response is read as the answer to this method whenever it
    // arrives.
    pendingMethod_ = method;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    bus_.asyncCall(call);
}

void GlobalShortcutPortal::createSession() {
    // handle_token must match the token passed to request, or the Response would arrive on a path
    // no one listens to.
    const QVariantMap options{{QStringLiteral("handle_token"), QStringLiteral("tessera_session")},
                              {QStringLiteral("session_handle_token"), QStringLiteral("tessera")}};
    request(QStringLiteral("CreateSession"), {options}, QStringLiteral("tessera_session"));
}

void GlobalShortcutPortal::bindShortcuts() {
    const QList<PortalShortcut> shortcuts{
        {QString::fromLatin1(kNextProfile), {{QStringLiteral("description"), description_}}}};
    const QVariantMap options{{QStringLiteral("handle_token"), QStringLiteral("tessera_bind")}};
    // The arguments are the session path, the shortcut list, an empty parent window identifier and
    // the options.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts),
             QString(), options},
            QStringLiteral("tessera_bind"));
}

void GlobalShortcutPortal::onResponse(uint response, const QVariantMap& results) {
    // 0: done; 1: the user declined; 2: another failure. Only the first goes on.
    if (response != 0) return;
    if (pendingMethod_ == QLatin1String("CreateSession")) {
        // A string in the portal's description; some portals send an object path.
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // Only a variant that really holds an object path is read as one. Anything else goes
        // through toString, which is empty for non-text values, and an empty handle stops the
        // binding.
        session_ = handle.canConvert<QDBusObjectPath>() &&
                           handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                       ? handle.value<QDBusObjectPath>().path()
                       : handle.toString();
        if (!session_.isEmpty()) bindShortcuts();
    }
}

void GlobalShortcutPortal::onActivated(const QDBusMessage& message) {
    const QList<QVariant> in = message.arguments();
    if (in.size() < 2 || session_.isEmpty()) return;
    // Signals for other sessions also reach this subscription, so only the stored session's path
    // is accepted before the shortcut id is compared.
    if (qdbus_cast<QDBusObjectPath>(in[0]).path() != session_) return;
    if (in[1].toString() == QLatin1String(kNextProfile)) emit nextProfileRequested();
}

}  // namespace tessera
