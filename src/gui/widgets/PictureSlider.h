#pragma once
// The brightness and speed sliders: a skin picture per position, five positions (0..4) across
// the control's width. A press reports its position; a drag, the wheel and the arrow keys
// report each change; setting it from the program reports nothing.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tessera {

class PictureSlider : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPositions = 5;

    explicit PictureSlider(QWidget* parent = nullptr);

    int position() const { return position_; }
    void setPosition(int position);
    void setPicture(const QString& name, const QPixmap& picture);
    const QString& pictureName() const { return pictureName_; }

    // The position under x (in the control's coordinates).
    int positionAt(int x) const;

  signals:
    // The user moved the slider to `position`.
    void moved(int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void moveByUser(int position, bool evenIfSame = false);

    int position_ = 0;
    QString pictureName_;
    QPixmap picture_;
};

}  // namespace tessera
