#pragma once
// A picture control of the lighting panel: shows one skin picture at its own size and reports
// clicks. The owner swaps the picture for each state (pressed, selected, on); a picture the
// skin lacks shows nothing. Tab reaches it, a focused one shows a ring, Return or Space
// presses it.

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace tessera {

class PictureButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit PictureButton(QWidget* parent = nullptr);

    // `name` is the skin picture's file name, kept so that the state can be read back.
    void setPicture(const QString& name, const QPixmap& picture);
    const QString& pictureName() const { return pictureName_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString pictureName_;
    QPixmap picture_;
};

}  // namespace tessera
