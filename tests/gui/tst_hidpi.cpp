// The skin on screens of more than one device pixel per layout pixel. The build registers
// this suite once per ratio (1, and QT_SCALE_FACTOR 1.5 and 2): the denser twin the build draws
// of every picture, the main window drawn from them as sharp as the screen allows, its shaped
// corners cut at the screen's pixels, and twins a skin gets wrong.
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QtTest>

#include "core/skin/DensePictureName.h"
#include "core/skin/SkinLayout.h"
#include "gui/skin/CBaseDialog.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

QString skinFolder() {
    return QDir(QString::fromStdString(programFolder())).filePath(QStringLiteral("Skins"));
}

QString twinOf(const QString& file) {
    return QString::fromStdString(densePictureName(file.toStdString(), kDenseSkinScale));
}

bool isTwin(const QString& name) {
    return name.contains(QStringLiteral("@%1x.").arg(kDenseSkinScale));
}

QImage readPlain(const QString& file) {
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// The plain picture as a screen of `ratio` shows it when it has no twin: scaled smoothly.
QImage scaledUp(const QImage& plain, qreal ratio) {
    QImage out(plain.size() * ratio, QImage::Format_RGB32);
    out.setDevicePixelRatio(ratio);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), plain);
    return out;
}

// How many device pixels an edge takes: along `count` pixels from `from` in direction `step`,
// the pixels whose brightness lies between the levels at the two ends, leaving out a fifth of
// the step at each end. A step drawn at the screen's density takes 0 or 1 (antialiased); the
// plain picture scaled up twice as large smears it over 2 or more.
int edgeWidth(const QImage& image, QPoint from, QPoint step, int count) {
    auto level = [&](int i) { return qGray(image.pixel(from + step * i)); };
    const int a = level(0), b = level(count - 1);
    const int lo = std::min(a, b), hi = std::max(a, b);
    const int margin = (hi - lo) / 5;
    int between = 0;
    for (int i = 1; i < count - 1; ++i) {
        const int v = level(i);
        if (v > lo + margin && v < hi - margin) ++between;
    }
    return between;
}

QString profile(const QImage& image, QPoint from, QPoint step, int count) {
    QStringList levels;
    for (int i = 0; i < count; ++i) levels << QString::number(qGray(image.pixel(from + step * i)));
    return levels.join(' ');
}

}  // namespace

class TestHiDpi : public QObject {
    Q_OBJECT

    qreal ratio() const { return qApp->devicePixelRatio(); }

    // The main window on a virtual keyboard, shown.
    struct MainWindow {
        IsolatedEnvironment env;
        VkbdProcess vkbd{env.root()};
        MainWindowHarness h;
        bool shown = false;
        MainWindow() {
            if (!vkbd.running()) return;
            if (!h.start(false).ok) return;
            h.window->show();
            shown = QTest::qWaitForWindowExposed(h.window.get());
        }
    };

  private slots:
    // Every picture of the built skin has its twin, exactly twice its size, and the pictures
    // each layout file names are among them.
    void everyPictureHasATwiceAsLargeTwin() {
        const QDir folder(skinFolder());
        QStringList pictures;
        for (const QString& name : folder.entryList({"*.jpg", "*.bmp", "*.png"}, QDir::Files))
            if (!isTwin(name)) pictures << name;
        for (const char* ini : {"Main.ini", "Composite.ini", "Profile.ini"}) {
            const SkinLayout layout(folder.filePath(QLatin1String(ini)).toStdString());
            for (const std::string& named : {layout.backgroundName(), layout.maskName()})
                QVERIFY2(pictures.contains(QString::fromStdString(named)), named.c_str());
        }
        QVERIFY(pictures.size() > 20);  // the folder holds the skin, not nothing
        for (const QString& name : pictures) {
            const QSize plain = QImageReader(folder.filePath(name)).size();
            const QString twin = twinOf(folder.filePath(name));
            QVERIFY2(QFileInfo(twin).isFile(), qPrintable(twin + " is missing"));
            QImageReader dense(twin);
            QVERIFY2(dense.canRead(), qPrintable(twin + ": " + dense.errorString()));
            QCOMPARE(dense.size(), plain * kDenseSkinScale);
        }
    }

    // A sharp edge of the main window's picture, in its layout pixels: where to start, which
    // way to go across the edge and how many layout pixels to cover, and whether a button's
    // face shows it (a face is cut one pixel up and left of the button's place).
    void edgesAsSharpAsTheScreen_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("onButton");
        // The Esc key's legend: onto the stem of its E from the cap's face.
        QTest::newRow("key legend") << QPointF(126, 152.5) << QPoint(1, 0) << 5 << true;
        // The logo's mark: its flat top edge, from the title bar down into the mark.
        QTest::newRow("logo mark") << QPointF(30, 17) << QPoint(0, 1) << 6 << true;
    }

    void edgesAsSharpAsTheScreen() {
        QFETCH(QPointF, from);
        QFETCH(QPoint, step);
        QFETCH(int, length);
        QFETCH(bool, onButton);
        if (ratio() != 1 && ratio() != kDenseSkinScale)
            QSKIP("between whole ratios no edge falls on a screen pixel: see the screenshots");
        MainWindow w;
        QVERIFY(w.shown);
        const QImage shot = w.h.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.devicePixelRatio(), ratio());
        QCOMPARE(shot.size(), w.h.window->size() * ratio());
        const QString background = w.h.window->skinPath(QStringLiteral("main_bg.jpg"));
        const QImage plain = readPlain(background);
        auto devicePoint = [&](QPointF p) {
            return QPoint(static_cast<int>(p.x() * ratio()), static_cast<int>(p.y() * ratio()));
        };
        const QPoint inPicture = devicePoint(from);
        const QPoint onScreen = devicePoint(from + (onButton ? QPointF(1, 1) : QPointF()));
        const int count = qRound(length * ratio());
        const QString seen = profile(shot, onScreen, step, count);
        if (ratio() == 1) {
            // The plain picture, pixel for pixel.
            QCOMPARE(seen, profile(plain, inPicture, step, count));
            return;
        }
        // An edge as narrow as the twin draws it, where the plain picture scaled up would
        // smear it; and the twin pixel for pixel.
        QVERIFY2(edgeWidth(shot, onScreen, step, count) <= 1, qPrintable(seen));
        const QImage smeared = scaledUp(plain, ratio());
        QVERIFY2(edgeWidth(smeared, inPicture, step, count) >= 2,
                 qPrintable(profile(smeared, inPicture, step, count)));
        QCOMPARE(seen, profile(readPlain(twinOf(background)), inPicture, step, count));
    }

    // The shaped window's corners: at a whole ratio each screen pixel shows or hides as the
    // mask drawn for that ratio says, and the window's own mask (in layout pixels) keeps every
    // pixel shown.
    void cornersCutAtTheScreensPixels() {
        MainWindow w;
        QVERIFY(w.shown);
        const QImage shot = w.h.window->grab().toImage();
        if (const QByteArray shots = qgetenv("TESSERA_SCREENSHOTS"); !shots.isEmpty()) {
            QVERIFY(QDir().mkpath(QString::fromLocal8Bit(shots)));
            QVERIFY(shot.save(QStringLiteral("%1/main-%2.png")
                                  .arg(QString::fromLocal8Bit(shots))
                                  .arg(qRound(ratio() * 100))));
        }
        QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
        // Between whole ratios a screen pixel straddles two layout pixels and the smooth
        // scaling leaves a faint fringe that the window's mask may cut: nothing to compare.
        if (ratio() != 1 && ratio() != kDenseSkinScale) return;
        const QRegion windowMask = w.h.window->mask();
        int shownOutsideMask = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QPoint layout(static_cast<int>(x / ratio()), static_cast<int>(y / ratio()));
                if (qAlpha(shot.pixel(x, y)) > 0 && !windowMask.contains(layout))
                    ++shownOutsideMask;
            }
        }
        QCOMPARE(shownOutsideMask, 0);

        const QString maskFile = w.h.window->skinPath(w.h.window->ini().maskName());
        const QImage plainMask = readPlain(maskFile);
        const QImage mask = ratio() == 1 ? plainMask : readPlain(twinOf(maskFile));
        const QImage blocky = plainMask.scaled(plainMask.size() * ratio());
        const QRect corners[] = {QRect(0, 0, 40, 40), QRect(shot.width() - 40, 0, 40, 40),
                                 QRect(0, shot.height() - 40, 40, 40),
                                 QRect(shot.width() - 40, shot.height() - 40, 40, 40)};
        int wrong = 0, finerThanPlain = 0;
        for (const QRect& corner : corners) {
            for (int y = corner.top(); y <= corner.bottom(); ++y) {
                for (int x = corner.left(); x <= corner.right(); ++x) {
                    const bool inside = (mask.pixel(x, y) & 0xffffff) != 0xffffff;
                    if (inside != (qAlpha(shot.pixel(x, y)) > 0)) ++wrong;
                    if (inside != ((blocky.pixel(x, y) & 0xffffff) != 0xffffff)) ++finerThanPlain;
                }
            }
        }
        QCOMPARE(wrong, 0);
        // At 2 the twin's corners are finer than the plain mask's blocks.
        QCOMPARE(finerThanPlain > 0, ratio() > 1);
    }

    // A skin's twins as the skin may have them: a twin is shown only on a dense screen and
    // only when it is exactly twice its picture's size; a background twin without a mask twin
    // gets the plain mask's shape. The twins here are told apart by their colour, and the
    // mask twin cuts a single screen pixel at two corners, finer than a layout pixel.
    void twinsASkinHas_data() {
        QTest::addColumn<QSize>("backgroundTwin");  // empty: none; (1, 1): not a picture
        QTest::addColumn<bool>("maskTwin");
        QTest::addColumn<bool>("twinShown");  // on a dense screen
        QTest::newRow("none") << QSize() << false << false;
        QTest::newRow("twice the size") << QSize(80, 40) << true << true;
        QTest::newRow("another size") << QSize(70, 40) << true << false;
        QTest::newRow("not a picture") << QSize(1, 1) << true << false;
        QTest::newRow("without a mask twin") << QSize(80, 40) << false << true;
    }

    void twinsASkinHas() {
        QFETCH(QSize, backgroundTwin);
        QFETCH(bool, maskTwin);
        QFETCH(bool, twinShown);
        TempDir dir;
        const QString folder = QString::fromStdString(dir.path());
        auto path = [&](const char* name) { return QDir(folder).filePath(QLatin1String(name)); };
        const QColor plainColour(20, 30, 40), twinColour(200, 30, 40);
        QImage bg(40, 20, QImage::Format_RGB32);
        bg.fill(plainColour);
        QVERIFY(bg.save(path("bg.bmp")));
        QImage mask = bg;
        mask.setPixel(0, 0, qRgb(255, 255, 255));
        mask.setPixel(39, 19, qRgb(255, 255, 255));
        QVERIFY(mask.save(path("mask.bmp")));
        if (backgroundTwin == QSize(1, 1)) {
            QFile garbage(path("bg@2x.bmp"));
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write("not a picture at all");
        } else if (backgroundTwin.isValid()) {
            QImage twin(backgroundTwin, QImage::Format_RGB32);
            twin.fill(twinColour);
            QVERIFY(twin.save(path("bg@2x.bmp")));
        }
        if (maskTwin) {
            QImage twin(80, 40, QImage::Format_RGB32);
            twin.fill(Qt::black);
            twin.setPixel(0, 0, qRgb(255, 255, 255));
            twin.setPixel(79, 39, qRgb(255, 255, 255));
            QVERIFY(twin.save(path("mask@2x.bmp")));
        }
        QFile ini(path("skin.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SCREEN]\nMain=bg.bmp\nMask=mask.bmp\n");
        ini.close();

        CBaseDialog dialog(nullptr, path("skin.ini"), folder);
        const SkinLoadResult r = dialog.setupScreen();
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(dialog.size(), QSize(40, 20));  // layout pixels whatever is shown
        const bool dense = twinShown && ratio() > 1;
        const QImage& shaped = dialog.shapedBackground();
        QCOMPARE(shaped.devicePixelRatio(), dense ? qreal(kDenseSkinScale) : 1.0);
        QCOMPARE(shaped.pixelColor(5, 5), dense ? twinColour : plainColour);
        // The finer corners of a mask twin: only the corner's first screen pixel is cut, so
        // the window's mask keeps the layout pixel it lies in.
        const bool fineCorner = dense && maskTwin;
        QCOMPARE(qAlpha(shaped.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shaped.pixel(1, 1)), fineCorner || !dense ? 255 : 0);
        QCOMPARE(dialog.shape().contains(QPoint(0, 0)), fineCorner);
        QCOMPARE(dialog.shape().contains(QPoint(39, 19)), fineCorner);
        QVERIFY(dialog.shape().contains(QPoint(1, 0)));
        QCOMPARE(dialog.mask(), dialog.shape());
        const QImage shot = dialog.grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2),
                 dense ? twinColour : plainColour);
    }
};

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
