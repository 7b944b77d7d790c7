#pragma once
// Prints the running program's signals, one line each, as they come.

#include <QDBusMessage>
#include <QObject>
#include <iosfwd>

namespace tessera::cli {

class BusMonitor : public QObject {
    Q_OBJECT
  public:
    BusMonitor(std::ostream& out, bool json) : out_(out), json_(json) {}

  public slots:
    void print(const QDBusMessage& signal);

  private:
    std::ostream& out_;
    bool json_;
};

}  // namespace tessera::cli
