#pragma once
// The structures a StatusNotifier item and its com.canonical.dbusmenu menu send over the bus,
// with their D-Bus encodings: an icon picture (iiay), a tooltip (sa(iiay)ss), a menu item's
// properties (ia{sv}) and a menu layout (ia{sv}av), whose children are layouts in variants.

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QIcon;

namespace tessera {

struct DBusIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;  // ARGB32, in network byte order, row by row
};
using DBusIconPixmaps = QList<DBusIconPixmap>;

struct DBusToolTip {
    QString iconName;
    DBusIconPixmaps pixmaps;
    QString title;
    QString text;
};

struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};

// Registers the types with QtDBus (once; later calls do nothing).
void registerDBusTrayTypes();
// The icon's pictures at the usual tray sizes.
DBusIconPixmaps dbusPixmapsOf(const QIcon& icon);

QDBusArgument& operator<<(QDBusArgument& argument, const DBusIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::DBusIconPixmap)
Q_DECLARE_METATYPE(tessera::DBusToolTip)
Q_DECLARE_METATYPE(tessera::DBusMenuItem)
Q_DECLARE_METATYPE(tessera::DBusMenuLayout)
