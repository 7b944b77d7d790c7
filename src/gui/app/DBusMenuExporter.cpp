/*
 * Publishes a QMenu on a D-Bus connection as a com.canonical.dbusmenu object, and handleMessage
 * answers every call from the live menu rather than from a copy. Items get integer ids the first
 * time a layout walk reaches them, with 0 for the root menu; idOf and actionOf keep the two maps
 * in step and drop an entry when its action is destroyed. An event filter on the menu and its
 * submenus turns item changes into one queued LayoutUpdated signal with a raised revision. Clicks
 * come back through Event and are replayed as QAction::trigger, so the menu's own connections do
 * the work.
 */
#include "gui/app/DBusMenuExporter.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QMenu>

namespace tessera {
namespace {

// Calls with this interface, or with none, are the menu protocol; the properties interface is
// handled separately.
constexpr auto kInterface = "com.canonical.dbusmenu";
constexpr auto kPropertiesInterface = "org.freedesktop.DBus.Properties";

// Qt marks the mnemonic with '&', the menu protocol with '_'.
QString labelOf(QString text) {
    // Order matters: literal underscores are doubled first so the mnemonic underscores added next
    // stay single, and "&&" is parked on a placeholder character so it is not taken for a
    // mnemonic. For example, "R&&D_&Save" becomes "R&D___Save": a literal underscore, then S as
    // the mnemonic.
    text.replace(QLatin1Char('_'), QStringLiteral("__"));
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.replace(QLatin1Char('&'), QLatin1Char('_'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QVariantMap only(const QVariantMap& all, const QStringList& names) {
    // An empty list asks for every property.
    if (names.isEmpty()) return all;
    QVariantMap chosen;
    for (const QString& name : names) {
        // Names the item does not carry are left out rather than sent empty.
        if (all.contains(name)) chosen.insert(name, all.value(name));
    }
    return chosen;
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(QMenu* menu, QDBusConnection bus, QString path, QObject* parent)
    : QDBusVirtualObject(parent), menu_(menu), bus_(std::move(bus)), path_(std::move(path)) {
    registerDBusTrayTypes();
    watchMenu(menu_);
    // The result is kept so the destructor unregisters only a path that was actually registered.
    exported_ = bus_.registerVirtualObject(path_, this);
}

DBusMenuExporter::~DBusMenuExporter() {
    if (exported_) bus_.unregisterObject(path_);
}

void DBusMenuExporter::watchMenu(QMenu* menu) {
    // Recurses into every submenu present now; submenus added later are picked up when an
    // announcement walks the menu again.
    menu->installEventFilter(this);
    for (QAction* action : menu->actions()) {
        if (action->menu()) watchMenu(action->menu());
    }
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            announceLater();
            break;
        default:
            break;
    }
    // Events are only observed; the base filter's answer decides whether they go on.
    return QDBusVirtualObject::eventFilter(watched, event);
}

// Several changes in a row (a relabel, a new check mark) become one announcement.
void DBusMenuExporter::announceLater() {
    // Further changes made before the queued call runs join the pending announcement.
    if (announcePending_) return;
    announcePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            announcePending_ = false;
            // The revision rises once per batch, and GetLayout returns the same number so the host
            // can tell whether its copy is current.
            ++revision_;
            if (menu_) watchMenu(menu_);
            QDBusMessage signal = QDBusMessage::createSignal(path_, QString::fromLatin1(kInterface),
                                                             QStringLiteral("LayoutUpdated"));
            // Parent 0 tells the host that the whole tree may have changed.
            signal << revision_ << 0;
            bus_.send(signal);
        },
        Qt::QueuedConnection);
}

// Ids are handed out in order of first sight and stay fixed for the action's life; the destroyed
// connection removes both mappings so a stale id later resolves to null.
int DBusMenuExporter::idOf(QAction* action) {
    const auto found = ids_.constFind(action);
    if (found != ids_.constEnd()) return *found;
    const int id = nextId_++;
    ids_.insert(action, id);
    actions_.insert(id, action);
    connect(action, &QObject::destroyed, this, [this, action, id] {
        ids_.remove(action);
        actions_.remove(id);
    });
    return id;
}

QAction* DBusMenuExporter::actionOf(int id) const {
    // An unknown id yields a default entry and so null; a stored pointer also reads null once its
    // action is gone.
    return actions_.value(id).data();
}

QMenu* DBusMenuExporter::menuOf(int id) const {
    // Id 0 is the root even though no action carries it; an item without a submenu gives null.
    if (id == 0) return menu_;
    QAction* action = actionOf(id);
    return action ? action->menu() : nullptr;
}

QVariantMap DBusMenuExporter::propertiesOf(QAction* action, const QStringList& names) const {
    QVariantMap all;
    // Only values that differ from the protocol defaults are sent: enabled and visible appear only
    // when false, and a separator carries a type instead of a label.
    if (action->isSeparator()) {
        all.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        all.insert(QStringLiteral("label"), labelOf(action->text()));
    }
    if (!action->isEnabled()) all.insert(QStringLiteral("enabled"), false);
    if (!action->isVisible()) all.insert(QStringLiteral("visible"), false);
    if (action->isCheckable()) {
        // An item in an exclusive group, such as the tray's profile items, shows as a radio item;
        // other checkable items show a check mark.
        const bool radio = action->actionGroup() && action->actionGroup()->isExclusive();
        all.insert(QStringLiteral("toggle-type"),
                   radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        all.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (action->menu()) all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return only(all, names);
}

DBusMenuLayout DBusMenuExporter::layoutOf(int id, QMenu* menu, int depth,
                                          const QStringList& names) {
    DBusMenuLayout layout;
    layout.id = id;
    // The root carries only children-display.
    if (id == 0) {
        layout.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (QAction* action = actionOf(id)) {
        layout.properties = propertiesOf(action, names);
    }
    // Depth counts down one per level and stops at 0, so -1 never reaches 0 and sends the whole
    // tree, while depth 1 gives the children without grandchildren.
    if (!menu || depth == 0) return layout;
    for (QAction* action : menu->actions()) {
        // Walking assigns ids, so an item has an id only after some layout request has reached it.
        const int childId = idOf(action);
        layout.children.append(layoutOf(childId, action->menu(), depth - 1, names));
    }
    return layout;
}

QList<QVariant> DBusMenuExporter::properties(const QString& name) const {
    // Protocol version 3; any other name gives an empty list, which Get reports as not handled.
    if (name == QLatin1String("Version")) return {QVariant::fromValue(3u)};
    if (name == QLatin1String("TextDirection")) return {QStringLiteral("ltr")};
    if (name == QLatin1String("Status")) return {QStringLiteral("normal")};
    if (name == QLatin1String("IconThemePath")) return {QStringList()};
    return {};
}

bool DBusMenuExporter::handleMessage(const QDBusMessage& message,
                                     const QDBusConnection& connection) {
    const QString member = message.member();
    const QList<QVariant> in = message.arguments();
    if (message.interface() == QLatin1String(kPropertiesInterface)) {
        // The two arguments are the interface name and the property name; only the second is used.
        if (member == QLatin1String("Get") && in.size() == 2) {
            const QList<QVariant> value = properties(in[1].toString());
            if (value.isEmpty()) return false;
            return connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(value[0]))));
        }
        if (member == QLatin1String("GetAll")) {
            QVariantMap all;
            for (const char* name : {"Version", "TextDirection", "Status", "IconThemePath"}) {
                // properties() knows each of these four names, so [0] is always present.
                all.insert(QLatin1String(name), properties(QLatin1String(name))[0]);
            }
            return connection.send(message.createReply(all));
        }
        return false;
    }
    // A call with no interface is still taken as the menu protocol.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface)) {
        return false;
    }
    if (member == QLatin1String("GetLayout") && in.size() == 3) {
        const int parent = in[0].toInt();
        QMenu* menu = menuOf(parent);
        // Parent 0 never errors, even with no menu; an unknown id or an item without a submenu
        // does.
        if (!menu && parent != 0) {
            return connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(parent)));
        }
        const DBusMenuLayout layout = layoutOf(parent, menu, in[1].toInt(), in[2].toStringList());
        // The reply pairs the current revision with the layout.
        return connection.send(message.createReply({revision_, QVariant::fromValue(layout)}));
    }
    if (member == QLatin1String("GetGroupProperties") && in.size() == 2) {
        const auto ids = qdbus_cast<QList<int>>(in[0]);
        const QStringList names = in[1].toStringList();
        DBusMenuItems items;
        for (const int id : ids) {
            // Ids of unknown or destroyed items are skipped rather than failing the call.
            if (QAction* action = actionOf(id)) items.append({id, propertiesOf(action, names)});
        }
        return connection.send(message.createReply(QVariant::fromValue(items)));
    }
    if (member == QLatin1String("GetProperty") && in.size() == 2) {
        QAction* action = actionOf(in[0].toInt());
        // An unknown item or property gives an empty value rather than an error.
        const QVariantMap all = action ? propertiesOf(action, {}) : QVariantMap();
        return connection.send(
            message.createReply(QVariant::fromValue(QDBusVariant(all.value(in[1].toString())))));
    }
    if (member == QLatin1String("Event") && in.size() == 4) {
        // Triggered after the reply: an action may open a modal window.
        if (QAction* action = actionOf(in[0].toInt());
            action && in[1].toString() == QLatin1String("clicked")) {
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        }
        // The reply goes out for every event type; only "clicked" on a live item triggers it.
        return connection.send(message.createReply());
    }
    if (member == QLatin1String("AboutToShow") && in.size() == 1) {
        // The menu is brought up to date (its texts, its marks) before the host reads it.
        const uint before = revision_;
        // Emitting aboutToShow runs the menu's slots, so the tray relabels here; the changes queue
        // an announcement, which makes the reply true and tells the host to read the layout again.
        if (QMenu* menu = menuOf(in[0].toInt())) emit menu->aboutToShow();
        return connection.send(message.createReply(announcePending_ || revision_ != before));
    }
    if (member == QLatin1String("AboutToShowGroup") && in.size() == 1) {
        for (const int id : qdbus_cast<QList<int>>(in[0])) {
            if (QMenu* menu = menuOf(id)) emit menu->aboutToShow();
        }
        // Both lists, the items needing an update and the unknown ids, are sent empty.
        return connection.send(message.createReply(
            {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())}));
    }
    // Unknown methods, or known ones with the wrong argument count, are left unhandled.
    return false;
}

QString DBusMenuExporter::introspect(const QString&) const {
    // Describes only the menu interface, not the properties interface that handleMessage also
    // answers.
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"i\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/><arg type=\"(ia{sv}av)\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/>"
        "<arg type=\"as\" direction=\"in\"/><arg type=\"a(ia{sv})\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
        "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" "
        "direction=\"in\"/>"
        "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>"
        "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"b\" direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/>"
        "<arg type=\"ai\" direction=\"out\"/><arg type=\"ai\" direction=\"out\"/></method>"
        "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
        "</interface>");
}

}  // namespace tessera
