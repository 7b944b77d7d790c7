/*
 * Starts Xvfb on a display it picks itself and reads that display's number from Xvfb's standard
 * output. It can then start and stop trayer on that display. Any failure leaves ok_ false with the
 * reason in why_. The destructor stops trayer before Xvfb, asking each to terminate and killing it
 * if it has not ended after 3 s.
 */
#include "support/XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

namespace tessera::test {

XServer::XServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (xvfb.isEmpty() || trayer.isEmpty()) {
        why_ = QStringLiteral("Xvfb or trayer is not installed; the tray needs both");
        return;
    }
    // Xvfb picks a free display itself and writes its number to standard output once it
    // listens: two tests choosing a number at once can never share a server.
    xvfb_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x800x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // With -displayfd 1, Xvfb writes the display number and a newline to standard output. Reading
    // goes on in 100 ms waits until the newline arrives, 10 s pass, or Xvfb stops running.
    QByteArray number;
    if (xvfb_.waitForStarted(5000)) {
        QElapsedTimer timer;
        timer.start();
        while (!number.endsWith('\n') && timer.elapsed() < 10000 &&
               xvfb_.state() == QProcess::Running) {
            if (xvfb_.waitForReadyRead(100)) number += xvfb_.readAllStandardOutput();
        }
    }
    if (!number.endsWith('\n')) {
        why_ = QStringLiteral("Xvfb did not start");
        return;
    }
    // For example, the output "99\n" becomes ":99".
    display_ = QStringLiteral(":%1").arg(QString::fromLatin1(number.trimmed()));
    ok_ = true;
}

bool XServer::startTray() {
    if (!ok_) return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // trayer must reach the private server, so DISPLAY is set only in trayer's own environment and
    // this process's environment is left unchanged.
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
