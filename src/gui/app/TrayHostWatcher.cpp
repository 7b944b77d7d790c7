/*
 * Tracks both kinds of tray host without polling. On the session bus it watches the
 * StatusNotifierWatcher service and the watcher's host signals. On each of these it asks the
 * watcher's IsStatusNotifierHostRegistered property asynchronously, and the first answer marks the
 * state as settled. On X11 a native event filter on Qt's own connection watches for MANAGER
 * messages on the root window and for the destruction of the current tray selection owner. The bus
 * path stores its answer through setStatusNotifierHost, which emits only on change, and the X path
 * emits xembedTrayChanged from the event filter.
 */
#include "gui/app/TrayHostWatcher.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace tessera {
namespace {

constexpr auto kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr auto kWatcherPath = "/StatusNotifierWatcher";
constexpr auto kWatcherInterface = "org.kde.StatusNotifierWatcher";

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // only_if_exists is 0, so the atom is created when missing. A failed reply gives
    // XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Adds StructureNotify to what this client already hears from `window` (Qt listens to the
// root window too, and a mask set here replaces the client's whole mask).
void listenForStructure(xcb_connection_t* connection, xcb_window_t window) {
    const auto cookie = xcb_get_window_attributes(connection, window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection, cookie, nullptr), &std::free);
    // If the attributes cannot be read, the mask is left as it is rather than overwritten. OR-ing
    // into your_event_mask keeps the selections this client already holds.
    if (!reply) return;
    const uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

}  // namespace

TrayHostWatcher::TrayHostWatcher(QObject* parent)
    : QObject(parent), bus_(QDBusConnection::sessionBus()) {
    // The X part runs first and answers synchronously; the bus part only sends a question whose
    // answer arrives later.
    watchXEmbed();
    watchStatusNotifier();
}

TrayHostWatcher::~TrayHostWatcher() {
    // The filter was installed only when an X connection was found.
    if (xcb_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayHostWatcher::watchStatusNotifier() {
    // Without a session bus no host can appear, so the answer is settled at once as no host.
    if (!bus_.isConnected()) {
        settled_ = true;
        return;
    }
    serviceWatcher_ = new QDBusServiceWatcher(
        QString::fromLatin1(kWatcherService), bus_,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    // A new watcher does not mean a host is present, so its appearance triggers a question. Its
    // disappearance means there is no host at once.
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &TrayHostWatcher::askWhetherHostIsRegistered);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { setStatusNotifierHost(false); });
    // The watcher's own signals report hosts coming and going while the watcher stays. The
    // string-based SLOT needs these to be declared slots.
    bus_.connect(QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
                 QString::fromLatin1(kWatcherInterface),
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(onHostRegistered()));
    bus_.connect(QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
                 QString::fromLatin1(kWatcherInterface),
                 QStringLiteral("StatusNotifierHostUnregistered"), this,
                 SLOT(onHostUnregistered()));
    askWhetherHostIsRegistered();
}

// Asked without waiting: a watcher that hangs must not hold the window's thread.
void TrayHostWatcher::askWhetherHostIsRegistered() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kWatcherInterface)
        << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error, such as no watcher on the bus, counts as no host.
                setStatusNotifierHost(!reply.isError() && reply.value().variant().toBool());
                // settledChanged fires once, on the first answer of any kind.
                if (!settled_) {
                    settled_ = true;
                    emit settledChanged();
                }
            });
}

void TrayHostWatcher::onHostRegistered() {
    setStatusNotifierHost(true);
}

void TrayHostWatcher::onHostUnregistered() {
    // Another host may still be there.
    askWhetherHostIsRegistered();
}

void TrayHostWatcher::setStatusNotifierHost(bool present) {
    // Emits only on a real change, so repeated identical answers stay silent.
    if (present == statusNotifierHost_) return;
    statusNotifierHost_ = present;
    emit statusNotifierHostChanged(present);
}

void TrayHostWatcher::watchXEmbed() {
    // Only the X11 platform itself: others may answer with no connection.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    auto* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    // Only the first screen's root is used, matching the S0 selection.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    xcb_ = connection;
    root_ = screen->root;
    selectionAtom_ = internAtom(connection, "_NET_SYSTEM_TRAY_S0");
    managerAtom_ = internAtom(connection, "MANAGER");
    // A new tray manager announces itself with a MANAGER message to the root window.
    listenForStructure(connection, root_);
    // Listening on the root starts before the lookup, so a manager that appears just after the
    // lookup is still caught by its MANAGER message.
    QCoreApplication::instance()->installNativeEventFilter(this);
    lookUpXEmbedOwner();
}

void TrayHostWatcher::lookUpXEmbedOwner() {
    auto* connection = static_cast<xcb_connection_t*>(xcb_);
    const auto cookie = xcb_get_selection_owner(connection, selectionAtom_);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection, cookie, nullptr), &std::free);
    // A missing reply counts as no owner.
    xembedOwner_ = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
    // Its end is told by its window's destruction.
    if (xembedOwner_ != XCB_WINDOW_NONE) listenForStructure(connection, xembedOwner_);
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!xcb_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events delivered through SendEvent, as MANAGER messages are; masking it
    // lets both forms match.
    const uint8_t type = event->response_type & 0x7f;
    bool changed = false;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // In a MANAGER message data32[1] is the selection atom. The owner is then asked of the
        // server rather than taken from the message.
        if (client->type == managerAtom_ && client->window == root_ &&
            client->data.data32[1] == selectionAtom_) {
            lookUpXEmbedOwner();
            // Reported only when the lookup found an owner.
            changed = hasXEmbedTray();
        }
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (xembedOwner_ != 0 && destroyed->window == xembedOwner_) {
            // The destruction of the owner window, heard through listenForStructure, means the
            // tray is gone.
            xembedOwner_ = 0;
            changed = true;
        }
    }
    // Told once Qt has seen the same event (its own tray lookup follows it).
    if (changed) {
        const bool present = hasXEmbedTray();
        QMetaObject::invokeMethod(
            this, [this, present] { emit xembedTrayChanged(present); }, Qt::QueuedConnection);
    }
    // Returning false lets Qt process every event as well.
    return false;
}

}  // namespace tessera
