#pragma once
// A private X server (Xvfb on a free display) with trayer as its notification area, for the
// tests that need a real tray. ok() is false, with the reason in why(), when either program
// is missing or does not come up.

#include <QProcess>
#include <QString>

namespace tessera::test {

class XServer {
  public:
    XServer();
    ~XServer();

    bool ok() const { return ok_; }
    const QString& why() const { return why_; }
    const QString& display() const { return display_; }
    // Starts the notification area (after QApplication exists, so that it can be waited for).
    bool startTray();
    // Ends the notification area (a panel that quits or restarts).
    void stopTray();

  private:
    QProcess xvfb_;
    QProcess trayer_;
    QString display_;
    QString why_;
    bool ok_ = false;
};

}  // namespace tessera::test
