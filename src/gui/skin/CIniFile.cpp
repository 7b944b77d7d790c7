/*
 * Wraps SkinLayout for Qt, converting each QString argument to std::string on the way in and each
 * result back to QString on the way out.
 */
#include "gui/skin/CIniFile.h"

namespace tessera {

CIniFile::CIniFile(const QString& path) : layout_(path.toStdString()) {}

QRect CIniFile::rect(const QString& key, const QString& section) const {
    SkinRect r = layout_.rect(key.toStdString(), section.toStdString());
    // SkinRect's x, y, width and height map one to one onto QRect's constructor.
    return QRect(r.x, r.y, r.width, r.height);
}

QString CIniFile::backgroundName() const {
    return QString::fromStdString(layout_.backgroundName());
}

QString CIniFile::maskName() const {
    return QString::fromStdString(layout_.maskName());
}

QString CIniFile::link(const QString& defaultAddress) const {
    return QString::fromStdString(layout_.link(defaultAddress.toStdString()));
}

}  // namespace tessera
