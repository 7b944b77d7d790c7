#pragma once
// Offers a QMenu on the session bus as a com.canonical.dbusmenu object, the menu of a
// StatusNotifier item: each action is an item (its text, enabled and visible state, check or
// radio mark, separators and submenus), a host's "clicked" triggers the action, and any
// change to the menu's actions is announced with LayoutUpdated.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>

#include "gui/app/DBusTrayTypes.h"

class QAction;
class QMenu;

namespace tessera {

class DBusMenuExporter : public QDBusVirtualObject {
    Q_OBJECT
  public:
    // Exports `menu` at `path` on `bus`; the menu must outlive the exporter.
    DBusMenuExporter(QMenu* menu, QDBusConnection bus, QString path, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    bool exported() const { return exported_; }
    const QString& path() const { return path_; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int idOf(QAction* action);
    QAction* actionOf(int id) const;
    QMenu* menuOf(int id) const;
    DBusMenuLayout layoutOf(int id, QMenu* menu, int depth, const QStringList& names);
    QVariantMap propertiesOf(QAction* action, const QStringList& names) const;
    QList<QVariant> properties(const QString& name) const;
    void announceLater();
    void watchMenu(QMenu* menu);

    QMenu* menu_;
    QDBusConnection bus_;
    QString path_;
    bool exported_ = false;
    uint revision_ = 1;
    bool announcePending_ = false;
    int nextId_ = 1;
    QHash<QAction*, int> ids_;
    QHash<int, QPointer<QAction>> actions_;
};

}  // namespace tessera
