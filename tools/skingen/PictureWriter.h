#pragma once
// Saves the skin's pictures into one folder, each drawn twice: at one device pixel per layout
// pixel under its own name, and twice as dense under its "@2x" name for high-density screens.
// A failed write is remembered, not fatal, so every failure is reported at once.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace skingen {

class PictureWriter {
  public:
    explicit PictureWriter(QString dir);

    // `draw` makes the picture at the given scale (device pixels per layout pixel).
    using Drawing = std::function<QImage(qreal scale)>;
    void save(const QString& name, const Drawing& draw, int quality = -1);
    // One picture under several names, drawn once at each scale.
    void save(const QStringList& names, const Drawing& draw, int quality = -1);

    const QStringList& failed() const { return failed_; }

  private:
    void write(const QImage& img, const QString& name, int quality);

    QString dir_;
    QStringList failed_;
};

}  // namespace skingen
