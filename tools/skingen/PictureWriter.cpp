#include "PictureWriter.h"

#include "core/skin/DensePictureName.h"

namespace skingen {

PictureWriter::PictureWriter(QString dir) : dir_(std::move(dir)) {}

void PictureWriter::save(const QString& name, const Drawing& draw, int quality) {
    write(draw(1), name, quality);
    const std::string dense =
        tessera::densePictureName(name.toStdString(), tessera::kDenseSkinScale);
    write(draw(tessera::kDenseSkinScale), QString::fromStdString(dense), quality);
}

void PictureWriter::write(const QImage& img, const QString& name, int quality) {
    const QString path = dir_ + '/' + name;
    if (!img.save(path, nullptr, quality)) failed_ << path;
}

}  // namespace skingen
