#pragma once
// A colour button of the lighting panel: shows its colour; a click drops down a palette of
// ten columns and an "other" button that opens Qt's colour dialog. Only a colour the user
// picks is reported; setting the colour from the program reports nothing.
//
// Tests answer the colour dialog instead of a user: setNextDialogAnswer() queues the answer
// of the next dialog (a colour, or nullopt for Cancel); the dialog is then not shown.

#include <QAbstractButton>
#include <QColor>
#include <optional>
#include <vector>

class QMenu;

namespace tessera {

class ColourPickerButton : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int kPaletteColumns = 10;

    explicit ColourPickerButton(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

    // The palette's colours, row by row.
    static const std::vector<QColor>& palette();
    // The drop-down palette (built on first use).
    QMenu* paletteMenu();
    // What the palette's cell and its "other" button do.
    void pickFromPalette(int index);
    void pickOther();

    static void setNextDialogAnswer(std::optional<QColor> answer);

  signals:
    void colourChosen(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void choose(const QColor& colour);

    QColor colour_ = Qt::black;
    QMenu* menu_ = nullptr;
};

}  // namespace tessera
