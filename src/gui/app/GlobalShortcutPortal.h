#pragma once
// A "next profile" shortcut the user binds in the desktop, where the desktop portal offers
// org.freedesktop.portal.GlobalShortcuts: a session is created and the shortcut bound (the
// portal asks the user for the keys), then each press arrives as Activated. Without the
// portal, or when the user declines, nothing happens and nothing is said. Every call is
// asynchronous: the window never waits for the portal.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusMessage;

namespace tessera {

class GlobalShortcutPortal : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kNextProfile = "next-profile";

    // `description` is shown by the desktop beside the shortcut.
    GlobalShortcutPortal(QDBusConnection bus, QString description, QObject* parent = nullptr);

    // Asks the portal whether it offers global shortcuts and, if so, binds the shortcut.
    void start();
    // The shortcut's session once the portal created it (empty before).
    const QString& session() const { return session_; }

  signals:
    void nextProfileRequested();

  private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusMessage& message);

  private:
    void createSession();
    void bindShortcuts();
    // Calls `method` with the request object's Response awaited on the path the portal will
    // use for `token`.
    void request(const QString& method, const QList<QVariant>& arguments, const QString& token);

    QDBusConnection bus_;
    QString description_;
    QString session_;
    QString pendingMethod_;
};

}  // namespace tessera
