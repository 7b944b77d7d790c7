#pragma once
// A dialog's skin layout file, read through the program's INI functions (sections and keys
// without regard to case, no cache). Thin Qt face of tessera::SkinLayout.

#include <QRect>
#include <QString>

#include "core/skin/SkinLayout.h"

namespace tessera {

class CIniFile {
  public:
    explicit CIniFile(const QString& path);

    QString path() const { return QString::fromStdString(layout_.path()); }

    // x, y, w, h of `key`; (1, 1, 1, 1) when missing or shorter than four numbers.
    QRect rect(const QString& key, const QString& section = QStringLiteral("BUTTONINFO")) const;
    // "SCREEN": background and mask file names (the mask defaults to the background), and
    // the web link ("Link") with the program's own default.
    QString backgroundName() const;
    QString maskName() const;
    QString link(const QString& defaultAddress) const;

  private:
    SkinLayout layout_;
};

}  // namespace tessera
