#pragma once
// The skinned image button. Its faces are cut from full-window state images at the
// button's skin position, so redrawing is one copy of a rectangle. The face shown is the
// first that holds of: disabled; two-state indicator (on = pressed face, off = normal);
// pressed; mouse over; selected by the owner (extra face); normal. On top of the face it
// can draw a caption (only once the owner gave it a caption font), a key colour and an
// "assigned" mark. A caption keeps to its caption rectangle (the face may carry an icon
// beside it) and is drawn smaller when the language's word is too long for it. Tab reaches
// it, a focused button shows a ring and Return or Space presses it.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <array>
#include <optional>

#include "gui/skin/SkinStateImages.h"

class QPainter;

namespace tessera {

class CPngButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CPngButton(QWidget* parent = nullptr);

    void setFaces(const ButtonFaces& faces);
    const ButtonFaces& faces() const { return faces_; }
    // The face the next paint shows.
    ButtonFace currentFace() const;

    // Owner-selected state: shows the extra face (a chosen profile or report rate).
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Two-state indicator: while on, the pressed face; while off, the normal face.
    void setTwoState(bool twoState);
    void setIndicatorOn(bool on);
    bool isIndicatorOn() const { return indicatorOn_; }

    // The caption (the button's text) is drawn only after this call: centred on one line,
    // transparent background, in the colour of the current face.
    void setCaptionFont(const QString& family, int pointSize, bool bold);
    void setCaptionColor(ButtonFace face, const QColor& colour);
    static QString defaultCaptionFamily() { return QStringLiteral("Tahoma Unicode MS"); }
    // Where the caption is centred, in the button's coordinates; an empty rectangle (the
    // default) means the whole button.
    void setCaptionRect(const QRect& rect);
    QRect captionRect() const;
    // The caption as it is drawn: the caption font, made smaller in half points down to
    // kMinCaptionPointSize until the text fits the caption rectangle, and the text, cut
    // with an ellipsis only when even the smallest size is too wide. Empty without a font.
    struct FittedCaption {
        QFont font;
        QString text;
    };
    static constexpr double kMinCaptionPointSize = 7.0;
    std::optional<FittedCaption> fittedCaption() const;

    // A key button that carries an assignment shows a small accent mark.
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    // The key's lighting colour over the face; nullopt clears it. Without `repaint` the
    // owner repaints the button itself (with many others at once).
    void setKeyColour(std::optional<QColor> colour, bool repaint = true);
    std::optional<QColor> keyColour() const { return keyColour_; }

    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override;

    // Another widget above this one draws it (a sibling covering it, see paintButton): every
    // change of the face asks that widget to repaint the button's place instead.
    void setDrawnBy(QWidget* surface);
    // The caption; repaints the button where it is drawn.
    void setText(const QString& text);

    // Draws the button as its paint event does, with its top left at `at`: the face, then
    // what lies over it.
    void paintButton(QPainter& p, QPoint at = {}) const;
    // The current face alone: its picture (faces(), currentFace()) at the button's place.
    void paintFace(QPainter& p, QPoint at) const;
    // Everything drawn over the face: the key colour, the mark and the caption.
    void paintOverFace(QPainter& p, QPoint at) const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void repaintFace();
    // The fitted caption for the current text, font and caption rectangle, kept until one of
    // them changes: fitting measures the text at every size it tries.
    const std::optional<FittedCaption>& cachedCaption() const;
    bool hasCaption() const { return captionFont_ && !text().isEmpty(); }

    ButtonFaces faces_;
    std::array<QColor, kButtonFaceCount> captionColours_;
    std::optional<QFont> captionFont_;
    QRect captionRect_;
    std::optional<QColor> keyColour_;
    bool selected_ = false;
    bool twoState_ = false;
    bool indicatorOn_ = false;
    bool hovered_ = false;
    bool marked_ = false;
    QWidget* drawnBy_ = nullptr;
    struct CaptionCache {
        QString text;
        QRect rect;
        std::optional<FittedCaption> fitted;
        bool valid = false;
    };
    mutable CaptionCache captionCache_;
};

}  // namespace tessera
