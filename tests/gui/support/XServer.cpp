#include "support/XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace tessera::test {
namespace {

bool waitForFile(const QString& path, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(10);
    }
    return true;
}

}  // namespace

XServer::XServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (xvfb.isEmpty() || trayer.isEmpty()) {
        why_ = QStringLiteral("Xvfb or trayer is not installed; the tray needs both");
        return;
    }
    int number = 90 + static_cast<int>(QCoreApplication::applicationPid() % 400);
    for (int tries = 0; tries < 50; ++tries, ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
            break;
        }
    }
    display_ = QStringLiteral(":%1").arg(number);
    xvfb_.start(
        xvfb, {display_, QStringLiteral("-screen"), QStringLiteral("0"),
               QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted(5000) ||
        !waitForFile(QStringLiteral("/tmp/.X11-unix/X%1").arg(number), 10000)) {
        why_ = QStringLiteral("Xvfb did not start on %1").arg(display_);
        return;
    }
    ok_ = true;
}

bool XServer::startTray() {
    if (!ok_) return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    trayer_.setProcessEnvironment(environment);
    trayer_.start(QStandardPaths::findExecutable(QStringLiteral("trayer")),
                  {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                   QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24")});
    return trayer_.waitForStarted(5000);
}

void XServer::stopTray() {
    if (trayer_.state() == QProcess::NotRunning) return;
    trayer_.terminate();
    if (!trayer_.waitForFinished(3000)) trayer_.kill();
    trayer_.waitForFinished(1000);
}

XServer::~XServer() {
    for (QProcess* p : {&trayer_, &xvfb_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) p->kill();
        p->waitForFinished(1000);
    }
}

}  // namespace tessera::test
