// The image button: which face it shows in each state, and that the face is the button's
// rectangle of the state image cut one pixel up and left of its origin.
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cstdlib>

#include "gui/widgets/CPngButton.h"

using namespace tessera;

namespace {

// A state image whose every pixel tells its state and position: red = face, green = x,
// blue = y.
QPixmap stateImage(int face) {
    QImage img(120, 120, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(face * 40, x, y));
    return QPixmap::fromImage(img);
}

ButtonFaces testFaces(QPoint origin) {
    ButtonFaces f;
    for (int i = 0; i < kButtonFaceCount; ++i) f.images[i] = stateImage(i);
    f.origin = origin;
    return f;
}

void hover(CPngButton& b, bool in) {
    if (in) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&b, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&b, &e);
    }
}

}  // namespace

// Qt Test runs each private slot as one test, and a slot ending in _data supplies rows to the slot
// of the same name without that suffix.
class TestWidgets : public QObject {
    Q_OBJECT
  private slots:
    // Geometry (10, 20) with origin (10, 20) cuts the face from (9, 19) of the state image. Pixel
    // (0, 0) is therefore (red 0, green 9, blue 19), and (29, 39) is (0, 9 + 29, 19 + 39) = (0,
    // 38, 58); red 0 is the Normal face.
    void faceIsCutAtTheOriginMinusOne() {
        CPngButton b;
        b.setGeometry(10, 20, 30, 40);
        b.setFaces(testFaces(QPoint(10, 20)));
        QImage shot = b.grab().toImage();
        QCOMPARE(shot.size(), QSize(30, 40));
        QCOMPARE(shot.pixelColor(0, 0), QColor(0, 9, 19));
        QCOMPARE(shot.pixelColor(29, 39), QColor(0, 38, 58));
    }

    // The rows fix the order of the rules: disabled comes first; a two-state button shows Pressed
    // when on and Normal when off, whatever down, hover or selected say; otherwise down beats
    // hover, hover beats selected (Extra), and the rest is Normal.
    void faceFollowsTheFirstRuleThatHolds_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("twoState");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("face");
        // These are plain ints so that both the face enum and the painted red channel, which is
        // face * 40, can be compared against one column.
        const int N = int(ButtonFace::Normal), H = int(ButtonFace::Hover),
                  P = int(ButtonFace::Pressed), D = int(ButtonFace::Disabled),
                  E = int(ButtonFace::Extra);
        QTest::newRow("normal") << true << false << false << false << false << false << N;
        QTest::newRow("hover") << true << false << false << false << true << false << H;
        QTest::newRow("pressed beats hover") << true << false << false << true << true << true << P;
        QTest::newRow("hover beats selected")
            << true << false << false << false << true << true << H;
        QTest::newRow("selected") << true << false << false << false << false << true << E;
        QTest::newRow("disabled beats all") << false << true << true << true << true << true << D;
        QTest::newRow("indicator on") << true << true << true << false << true << true << P;
        // In two-state mode down is ignored: the button is off and down here, yet it shows Normal,
        // not Pressed.
        QTest::newRow("indicator off") << true << true << false << true << true << true << N;
    }
    void faceFollowsTheFirstRuleThatHolds() {
        QFETCH(bool, enabled);
        QFETCH(bool, twoState);
        QFETCH(bool, on);
        QFETCH(bool, down);
        QFETCH(bool, hovered);
        QFETCH(bool, selected);
        QFETCH(int, face);
        CPngButton b;
        // Origin equals position, so the grab starts at (4, 4) of the state image, and its red
        // channel names the face.
        b.setGeometry(5, 5, 10, 10);
        b.setFaces(testFaces(QPoint(5, 5)));
        b.setEnabled(enabled);
        b.setTwoState(twoState);
        b.setIndicatorOn(on);
        b.setDown(down);
        hover(b, hovered);
        b.setSelected(selected);
        QCOMPARE(int(b.currentFace()), face);
        // The painted face must agree with currentFace(): face 3 (Disabled) gives red 120.
        QCOMPARE(b.grab().toImage().pixelColor(0, 0).red(), face * 40);
    }

    // Needs neither geometry nor faces, because only the hover flag and the chosen face are
    // checked.
    void hoverEndsWhenTheMouseLeaves() {
        CPngButton b;
        hover(b, true);
        QVERIFY(b.isHovered());
        hover(b, false);
        QVERIFY(!b.isHovered());
        QCOMPARE(b.currentFace(), ButtonFace::Normal);
    }

    // With geometry at (0, 0) and origin (1, 1), the face is cut from (0, 0), so without a caption
    // font the grab equals the top-left 80×30 of the Normal image, text or not.
    void captionOnlyWithAFont() {
        CPngButton b;
        b.setGeometry(0, 0, 80, 30);
        b.setFaces(testFaces(QPoint(1, 1)));
        b.setText("Apply");
        QImage plain = b.grab().toImage();
        // Converted to the grab's pixel format, because QImage equality also compares formats.
        QCOMPARE(plain, testFaces(QPoint(1, 1))
                            .images[0]
                            .toImage()
                            .copy(0, 0, 80, 30)
                            .convertToFormat(plain.format()));
        // A caption is drawn only from here on, once a font is set.
        b.setCaptionFont(QString(), 10, true);
        b.setCaptionColor(ButtonFace::Normal, QColor(255, 255, 0));
        QImage captioned = b.grab().toImage();
        QVERIFY(captioned != plain);
        // The caption is centred: the middle row holds caption pixels, the corners do not.
        QCOMPARE(captioned.pixelColor(0, 0), plain.pixelColor(0, 0));
        // Face pixels in row 15 have red 0, so only caption pixels can pass red > 200; the loose
        // thresholds allow for antialiased edges.
        bool yellow = false;
        for (int x = 0; x < 80; ++x)
            yellow |=
                captioned.pixelColor(x, 15).blue() < 30 && captioned.pixelColor(x, 15).red() > 200;
        QVERIFY(yellow);
    }

    // A key's light: a translucent wash over its cap with the cap's corner pixels left as the
    // face, and a solid edge at its foot. Focused, a two-pixel ring in the accent colour just
    // inside the button, corners included.
    void lightAndFocusRingOverTheFace() {
        // A real top-level window is needed so that the button can later be shown and take focus;
        // the window owns the button.
        QWidget window;
        window.resize(100, 60);
        auto* b = new CPngButton(&window);
        b->setGeometry(10, 10, 40, 36);
        // Origin (11, 11) at position (10, 10) cuts the face from (10, 10), which is the same
        // region `face` copies below.
        b->setFaces(testFaces(QPoint(11, 11)));
        const QColor light(200, 40, 90);
        b->setKeyColour(light);
        const QImage face = stateImage(0).toImage().copy(10, 10, 40, 36);
        // Converted to RGB32 so that pixel() values compare directly with `face`.
        const QImage lit = b->grab().toImage().convertToFormat(QImage::Format_RGB32);

        const QRect cap(4, 3, 32, 27);  // the button less 4, 3, 4 and 6 pixels
        for (const QPoint corner : {cap.topLeft(), cap.topRight(), cap.bottomLeft(),
                                    cap.bottomRight(), QPoint(0, 0), QPoint(39, 35)})
            QCOMPARE(lit.pixel(corner), face.pixel(corner));
        // At the centre (19, 16) the face is (0, 29, 26), and with light (200, 40, 90) the
        // expected colour is (200*95/255, (40*95 + 29*160)/255, (90*95 + 26*160)/255) = (74, 33,
        // 49).
        for (const QPoint inside :
             {cap.topLeft() + QPoint(1, 0), cap.center(), cap.bottomRight() - QPoint(0, 1)}) {
            // 95 of 255 of the light over the face.
            const QColor under = face.pixelColor(inside), got = lit.pixelColor(inside);
            // The blend uses integer division, so a tolerance of one absorbs the painter's
            // rounding.
            auto near = [](int channel, int over, int beneath) {
                return std::abs(channel - (over * 95 + beneath * 160) / 255) <= 1;
            };
            QVERIFY2(
                near(got.red(), light.red(), under.red()) &&
                    near(got.green(), light.green(), under.green()) &&
                    near(got.blue(), light.blue(), under.blue()),
                qPrintable(
                    QStringLiteral("%1,%2: %3").arg(inside.x()).arg(inside.y()).arg(got.name())));
        }
        // Row 31 lies below the cap's bottom row (29) and is filled solid with the light; row 33
        // is past the edge and keeps the face.
        QCOMPARE(lit.pixelColor(20, 31), light);  // the foot's edge
        QCOMPARE(lit.pixelColor(20, 33), face.pixelColor(20, 33));

        // Focus is only granted in a shown, active window; QTRY_VERIFY waits until the focus
        // change has been processed.
        window.show();
        QApplication::setActiveWindow(&window);
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        const QImage ring = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor accent(0x36, 0xd6, 0xc3);
        for (int x = 0; x < 40; ++x) {
            for (const int y : {0, 1, 34, 35}) QCOMPARE(ring.pixelColor(x, y), accent);
        }
        for (int y = 0; y < 36; ++y) {
            for (const int x : {0, 1, 38, 39}) QCOMPARE(ring.pixelColor(x, y), accent);
        }
        // (2, 2) and (37, 33) lie just inside the ring and outside the cap and foot edge, so they
        // show the ring is at most two pixels wide and leaves the face untouched.
        QCOMPARE(ring.pixel(2, 2), face.pixel(2, 2));
        QCOMPARE(ring.pixel(37, 33), face.pixel(37, 33));
    }

    // A caption keeps to its caption rectangle: centred there, made smaller when the word is
    // too long for it, cut only when even the smallest size does not fit.
    void captionFitsItsRectangle_data() {
        // A room of 0 means the width is filled in by the test from the font metrics, just below
        // the full-size width.
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("cut");
        QTest::newRow("room to spare") << 200 << false << false;
        QTest::newRow("a little short") << 0 << true << false;
        QTest::newRow("far too short") << 12 << true << true;
    }
    // The button is 240 wide, so every caption rectangle used (x 40 plus up to 200) lies inside
    // it.
    void captionFitsItsRectangle() {
        QFETCH(int, room);
        QFETCH(bool, smaller);
        QFETCH(bool, cut);
        CPngButton b;
        b.setGeometry(0, 0, 240, 30);
        b.setFaces(testFaces(QPoint(1, 1)));
        b.setText("Appliquer");
        b.setCaptionFont(QString(), 10, true);
        // Read before any caption rectangle is set, this is the full-size font that the fitted
        // sizes are measured against.
        const QFont full = b.fittedCaption()->font;
        if (room == 0)  // just under the width at full size
            room = static_cast<int>(QFontMetricsF(full).horizontalAdvance("Appliquer")) - 2;
        b.setCaptionRect(QRect(40, 0, room, 30));
        QCOMPARE(b.captionRect(), QRect(40, 0, room, 30));
        const auto fitted = b.fittedCaption();
        QVERIFY(fitted);
        // `smaller` is decided only by point size; `cut` is decided by whether the fitted text
        // differs from the button's text.
        QCOMPARE(fitted->font.pointSizeF() < full.pointSizeF(), smaller);
        QVERIFY(fitted->font.pointSizeF() >= CPngButton::kMinCaptionPointSize);
        QCOMPARE(fitted->text != b.text(), cut);
        // Whatever the fitting did, the result must fit within the rectangle's width.
        QVERIFY(QFontMetricsF(fitted->font).horizontalAdvance(fitted->text) <= room);

        // Drawn inside the rectangle only: nothing left of it changes.
        b.setCaptionColor(ButtonFace::Normal, QColor(255, 255, 0));
        const QImage shot = b.grab().toImage();
        const QImage face =
            testFaces(QPoint(1, 1)).images[0].toImage().convertToFormat(shot.format());
        // Columns 0–39 lie left of the caption rectangle and must still equal the Normal face.
        QCOMPARE(shot.copy(0, 0, 40, 30), face.copy(0, 0, 40, 30));
        // Inside the rectangle the yellow caption must change something, even when it is cut.
        QVERIFY(shot.copy(40, 0, room, 30) != face.copy(40, 0, room, 30));
    }
};

// Creates the application object and runs every test slot; the widgets and sendEvent calls above
// need it.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
