/*
 * Exports the tray item as a virtual D-Bus object: handleMessage answers every property read and
 * method call on its path from the current icon and tooltip, and a DBusMenuExporter exports the
 * menu beside it. The constructor claims the object path and a service name. registerWithWatcher
 * then asks the watcher, without waiting, to show the item and reports the outcome through
 * registeredChanged. The setters store the new value and send the matching change signal so hosts
 * read the properties again.
 */
#include "gui/app/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "gui/app/DBusMenuExporter.h"
#include "gui/app/DBusTrayTypes.h"

namespace tessera {
namespace {

constexpr auto kItemPath = "/StatusNotifierItem";
constexpr auto kMenuPath = "/MenuBar";
constexpr auto kInterface = "org.kde.StatusNotifierItem";

// Process id plus a per-process counter: with pid 4321 the first item is
// org.kde.StatusNotifierItem-4321-1 and a second one -4321-2, so items of one process never clash
// on the bus.
QString uniqueServiceName() {
    static int instance = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++instance);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QMenu* menu, QDBusConnection bus, QObject* parent)
    : QDBusVirtualObject(parent), bus_(std::move(bus)), service_(uniqueServiceName()) {
    // The tray types must be known to the D-Bus type system before properties() wraps them in
    // variants.
    registerDBusTrayTypes();
    menu_ = new DBusMenuExporter(menu, bus_, QString::fromLatin1(kMenuPath), this);
    // Both the object path and the service name must succeed. The && skips asking for the name
    // when the path is taken, and exported_ gates every later use of the bus.
    exported_ = bus_.registerVirtualObject(QString::fromLatin1(kItemPath), this) &&
                bus_.registerService(service_);
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!exported_) return;
    bus_.unregisterService(service_);
    bus_.unregisterObject(QString::fromLatin1(kItemPath));
}

void StatusNotifierItem::registerWithWatcher() {
    if (!exported_) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    // The call is asynchronous so a slow watcher does not block. The watcher object is parented to
    // the item and deleted after its answer.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const bool ok = !QDBusPendingReply<>(*answer).isError();
                // Only a change is emitted: a second successful registration after a panel restart
                // signals nothing while registered_ is already true.
                if (ok == registered_) return;
                registered_ = ok;
                emit registeredChanged(ok);
            });
}

void StatusNotifierItem::forgetRegistration() {
    if (!registered_) return;
    registered_ = false;
    emit registeredChanged(false);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    icon_ = icon;
    sendSignal("NewIcon");
}

void StatusNotifierItem::setToolTip(const QString& text) {
    toolTip_ = text;
    sendSignal("NewToolTip");
    // Title and ToolTip are both built from toolTip_, so hosts are told to reread both.
    sendSignal("NewTitle");
}

void StatusNotifierItem::sendSignal(const char* name) {
    // Until the export succeeds there is no object for the signal to come from.
    if (!exported_) return;
    bus_.send(QDBusMessage::createSignal(QString::fromLatin1(kItemPath),
                                         QString::fromLatin1(kInterface), QLatin1String(name)));
}

QVariantMap StatusNotifierItem::properties() const {
    // Built anew on each request, so Get and GetAll reflect the latest setIcon and setToolTip.
    const DBusIconPixmaps pixmaps = dbusPixmapsOf(icon_);
    // IconName is empty so hosts draw IconPixmap. ItemIsMenu false makes a primary click arrive as
    // Activate instead of opening the menu.
    return {
        {QStringLiteral("Category"), QStringLiteral("Hardware")},
        {QStringLiteral("Id"), QStringLiteral("tessera")},
        {QStringLiteral("Title"), toolTip_},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(DBusIconPixmaps())},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(DBusIconPixmaps())},
        {QStringLiteral("AttentionMovieName"), QString()},
        {QStringLiteral("ToolTip"), QVariant::fromValue(DBusToolTip{{}, {}, toolTip_, {}})},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(QLatin1String(kMenuPath)))},
    };
}

bool StatusNotifierItem::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
    const QString member = message.member();
    const QList<QVariant> in = message.arguments();
    // Property requests are answered from properties(). Get expects (interface, property) and
    // looks only at the property name: Get("org.kde.StatusNotifierItem", "Title") returns toolTip_
    // wrapped in a D-Bus variant.
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        const QVariantMap all = properties();
        if (member == QLatin1String("GetAll")) return connection.send(message.createReply(all));
        if (member == QLatin1String("Get") && in.size() == 2 && all.contains(in[1].toString())) {
            return connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(all[in[1].toString()]))));
        }
        // An unknown property or Properties method is left unhandled.
        return false;
    }
    // Calls that name no interface are treated as this item's.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface)) {
        return false;
    }
    if (member == QLatin1String("Activate")) {
        // Queued so the activated slots run after the reply has been sent, outside the bus
        // dispatch.
        QMetaObject::invokeMethod(this, &StatusNotifierItem::activated, Qt::QueuedConnection);
        return connection.send(message.createReply());
    }
    if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll") ||
        member == QLatin1String("ContextMenu") ||
        member == QLatin1String("ProvideXdgActivationToken")) {
        // The menu is the host's to show, from the menu object.
        return connection.send(message.createReply());
    }
    return false;
}

// Fixed XML for introspection. The path argument is not used because the item serves a single
// object.
QString StatusNotifierItem::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierItem\">"
        "<property name=\"Category\" type=\"s\" access=\"read\"/>"
        "<property name=\"Id\" type=\"s\" access=\"read\"/>"
        "<property name=\"Title\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
        "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
        "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
        "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
        "<method name=\"Activate\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"i\" direction=\"in\"/></method>"
        "<method name=\"SecondaryActivate\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"i\" direction=\"in\"/></method>"
        "<method name=\"ContextMenu\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Scroll\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"NewIcon\"/><signal name=\"NewToolTip\"/><signal name=\"NewTitle\"/>"
        "<signal name=\"NewStatus\"><arg type=\"s\"/></signal>"
        "</interface>");
}

}  // namespace tessera
