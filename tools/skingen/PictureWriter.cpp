/*
 * Writes each picture at two densities into the folder given at construction. The drawing callback
 * runs once per scale, and each name gets the plain image under itself and the dense image under
 * the name densePictureName derives from it. Failed saves collect in failed_.
 */
#include "PictureWriter.h"

#include "core/skin/DensePictureName.h"

namespace skingen {

PictureWriter::PictureWriter(QString dir) : dir_(std::move(dir)) {}

void PictureWriter::save(const QString& name, const Drawing& draw, int quality) {
    save(QStringList{name}, draw, quality);
}

void PictureWriter::save(const QStringList& names, const Drawing& draw, int quality) {
    // Both images are rendered before the loop, so several names share one render per scale.
    const QImage plain = draw(1);
    const QImage dense = draw(tessera::kDenseSkinScale);
    for (const QString& name : names) {
        write(plain, name, quality);
        const std::string denseName =
            tessera::densePictureName(name.toStdString(), tessera::kDenseSkinScale);
        write(dense, QString::fromStdString(denseName), quality);
    }
}

void PictureWriter::write(const QImage& img, const QString& name, int quality) {
    const QString path = dir_ + '/' + name;
    if (!img.save(path, nullptr, quality)) failed_ << path;
}

}  // namespace skingen
