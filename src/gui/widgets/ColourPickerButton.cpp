/*
 * Draws a rounded swatch button and, on click, pops up a menu that is built once and holds a grid
 * of fixed palette cells plus an "other" button. A palette cell and "other" both end in choose(),
 * which stores the colour and emits colourChosen; setColour alone only repaints. The "other" path
 * first takes any answer queued by setNextDialogAnswer from one process-wide queue shared by every
 * instance, and shows QColorDialog only when that queue is empty.
 */
#include "gui/widgets/ColourPickerButton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>
#include <deque>

#include "gui/skin/SkinPalette.h"

namespace tessera {

namespace {

// One FIFO for the whole process: answers queued by setNextDialogAnswer are used in order by
// whichever button's pickOther runs next, one answer per call.
std::deque<std::optional<QColor>>& scriptedAnswers() {
    static std::deque<std::optional<QColor>> answers;
    return answers;
}

}  // namespace

ColourPickerButton::ColourPickerButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);  // Space opens the palette, as a click does
    setCursor(Qt::PointingHandCursor);
    // The menu opens with its top-left at the button's bottom-left corner, in global coordinates;
    // paletteMenu() builds it only on the first click.
    connect(this, &QAbstractButton::clicked, this,
            [this] { paletteMenu()->popup(mapToGlobal(QPoint(0, height()))); });
}

void ColourPickerButton::setColour(const QColor& colour) {
    // An equal colour skips the repaint; nothing is emitted here either way.
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

const std::vector<QColor>& ColourPickerButton::palette() {
    // Ten hues from full to deep, then a grey ramp from white to black.
    static const std::vector<QColor> colours = [] {
        std::vector<QColor> all;
        const int hues[kPaletteColumns] = {0, 30, 55, 90, 140, 180, 210, 240, 275, 310};
        for (const int value : {255, 200, 140}) {
            for (const int hue : hues) all.push_back(QColor::fromHsv(hue, 255, value).toRgb());
        }
        for (const int saturation : {110, 50}) {
            for (const int hue : hues) all.push_back(QColor::fromHsv(hue, saturation, 255).toRgb());
        }
        for (int i = 0; i < kPaletteColumns; ++i) {
            // The integer step is 255*i/9: i=0 gives 255, i=1 gives 255-28=227, i=9 gives 0, so
            // the ramp ends at exact white and exact black.
            const int grey = 255 - i * 255 / (kPaletteColumns - 1);
            all.emplace_back(grey, grey, grey);
        }
        return all;
    }();
    return colours;
}

QMenu* ColourPickerButton::paletteMenu() {
    // The menu is built once and reused; it is a child of the button, so it is destroyed with the
    // button.
    if (menu_) return menu_;
    menu_ = new QMenu(this);
    auto* grid = new QWidget(menu_);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const std::vector<QColor>& colours = palette();
    for (int i = 0; i < static_cast<int>(colours.size()); ++i) {
        auto* cell = new QToolButton(grid);
        // Indexed object names (paletteCell0 up to paletteCell59) let a single cell be found by
        // name.
        cell->setObjectName(QStringLiteral("paletteCell%1").arg(i));
        cell->setFixedSize(18, 18);
        cell->setAutoRaise(true);
        // The style sheet fills the cell with the colour's #rrggbb name.
        cell->setStyleSheet(QStringLiteral("background:%1;border:1px solid #444;")
                                .arg(colours[static_cast<std::size_t>(i)].name()));
        // The index is captured by value, so each cell reports its own position; the menu closes
        // before the choice is applied.
        connect(cell, &QToolButton::clicked, this, [this, i] {
            menu_->close();
            pickFromPalette(i);
        });
        layout->addWidget(cell, i / kPaletteColumns, i % kPaletteColumns);
    }
    auto* other = new QPushButton(tr("other"), grid);
    other->setObjectName(QStringLiteral("paletteOther"));
    // The menu is closed first because pickOther may run a modal colour dialog, which would
    // otherwise open with the popup still showing.
    connect(other, &QPushButton::clicked, this, [this] {
        menu_->close();
        pickOther();
    });
    // After sixty cells rowCount() is 6, so "other" takes row 6 and spans all ten columns.
    layout->addWidget(other, layout->rowCount(), 0, 1, kPaletteColumns);
    // A QWidgetAction is how a QMenu shows an arbitrary widget, here the whole grid, as one entry.
    auto* action = new QWidgetAction(menu_);
    action->setDefaultWidget(grid);
    menu_->addAction(action);
    return menu_;
}

void ColourPickerButton::pickFromPalette(int index) {
    const std::vector<QColor>& colours = palette();
    // An out-of-range index is ignored: nothing is set and nothing is emitted.
    if (index < 0 || index >= static_cast<int>(colours.size())) return;
    choose(colours[static_cast<std::size_t>(index)]);
}

void ColourPickerButton::pickOther() {
    std::optional<QColor> answer;
    // A queued answer takes the place of the dialog; a queued nullopt acts as Cancel and leaves
    // the colour unchanged.
    if (!scriptedAnswers().empty()) {
        answer = scriptedAnswers().front();
        scriptedAnswers().pop_front();
    } else {
        // On Cancel, getColor returns an invalid colour, so answer stays empty.
        const QColor picked = QColorDialog::getColor(colour_, window());
        if (picked.isValid()) answer = picked;
    }
    // A queued answer may itself be an invalid colour, hence the second check; the colour is
    // converted to RGB, as the palette's entries are.
    if (answer && answer->isValid()) choose(answer->toRgb());
}

void ColourPickerButton::setNextDialogAnswer(std::optional<QColor> answer) {
    scriptedAnswers().push_back(answer);
}

// Both user paths end here. The colour is stored first, and colourChosen is emitted even when the
// colour equals the current one.
void ColourPickerButton::choose(const QColor& colour) {
    setColour(colour);
    emit colourChosen(colour);
}

void ColourPickerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-px antialiased pen on pixel centres, so the border stays
    // sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isDown() ? QColor(0x36, 0xd6, 0xc3) : QColor(0x4d, 0x52, 0x5c), 1));
    painter.setBrush(QColor(0x0c, 0x0e, 0x12));
    painter.drawRoundedRect(frame, 5, 5);
    // The swatch leaves 4 px on three sides and 16 px on the right, where the drop-down mark goes.
    const QRectF swatch = frame.adjusted(4, 4, -16, -4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawRoundedRect(swatch, 3, 3);
    // The drop-down mark.
    const QPointF tip(frame.right() - 8, frame.center().y() + 2);
    painter.setBrush(QColor(0x8a, 0x91, 0xa0));
    painter.drawPolygon(QPolygonF({tip + QPointF(-3.5, -3.5), tip + QPointF(3.5, -3.5), tip}));
    // The focus ring is painted last so it lies on top of the swatch.
    if (hasFocus()) SkinPalette::paintFocusRing(painter, rect());
}

}  // namespace tessera
