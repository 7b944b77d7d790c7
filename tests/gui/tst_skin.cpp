// Skinned dialogs: screen set-up from the layout file, the window shape, load failures and
// the placement of controls.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinPlacement.h"
#include "gui/skin/SkinStateImages.h"
#include "gui/widgets/CPngButton.h"

using namespace tessera;

class TestSkin : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }
    void writeText(const QString& name, const QByteArray& text) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // 40 x 20: dark, with white corners in the mask.
    void writeImages() {
        QImage bg(40, 20, QImage::Format_RGB32);
        bg.fill(QColor(20, 30, 40));
        QVERIFY(bg.save(path("bg.bmp")));
        QImage mask = bg;
        mask.setPixel(0, 0, qRgb(255, 255, 255));
        mask.setPixel(39, 19, qRgb(255, 255, 255));
        QVERIFY(mask.save(path("mask.bmp")));
        QVERIFY(bg.save(path("state.bmp")));
        writeText("broken.jpg", "not a picture at all");
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        writeImages();
    }

    void setupSizesShapesAndHides() {
        writeText("ok.ini", "[screen]\nmain=bg.bmp\nMASK=mask.bmp\n");
        CBaseDialog dialog(nullptr, path("ok.ini"), dir_.path());
        dialog.move(30, 40);
        SkinLoadResult r = dialog.setupScreen();
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(dialog.size(), QSize(40, 20));
        QCOMPARE(dialog.pos(), QPoint(30, 40));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!dialog.shape().contains(QPoint(0, 0)));
        QVERIFY(!dialog.shape().contains(QPoint(39, 19)));
        QVERIFY(dialog.shape().contains(QPoint(1, 0)));
        QVERIFY(dialog.shape().contains(QPoint(20, 10)));
        QCOMPARE(dialog.mask(), dialog.shape());
        // Painting shows the background unscaled.
        QCOMPARE(dialog.grab().toImage().pixelColor(5, 5), QColor(20, 30, 40));
    }

    void missingMaskUsesTheBackground() {
        writeText("nomask.ini", "[SCREEN]\nMain=bg.bmp\n");
        CBaseDialog dialog(nullptr, path("nomask.ini"), dir_.path());
        QVERIFY(dialog.setupScreen().ok);
        QCOMPARE(dialog.shape(), QRegion(0, 0, 40, 20));
    }

    void shapeOfWhiteAndOfFullMask() {
        QImage white(30, 10, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(CBaseDialog::shapeFromMask(white).isEmpty());
        QImage full(30, 10, QImage::Format_ARGB32);
        full.fill(QColor(255, 255, 254));  // nearly white is inside
        QCOMPARE(CBaseDialog::shapeFromMask(full), QRegion(0, 0, 30, 10));
    }

    void loadFailuresNameTheFile_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("no Main key") << QByteArray("[SCREEN]\nMask=mask.bmp\n") << "SCREEN";
        QTest::newRow("background missing")
            << QByteArray("[SCREEN]\nMain=absent.jpg\nMask=mask.bmp\n") << "absent.jpg";
        QTest::newRow("background undecodable")
            << QByteArray("[SCREEN]\nMain=broken.jpg\nMask=mask.bmp\n") << "broken.jpg";
        QTest::newRow("mask missing")
            << QByteArray("[SCREEN]\nMain=bg.bmp\nMask=absent.bmp\n") << "absent.bmp";
    }
    void loadFailuresNameTheFile() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, mentions);
        writeText("bad.ini", ini);
        CBaseDialog dialog(nullptr, path("bad.ini"), dir_.path());
        SkinLoadResult r = dialog.setupScreen();
        QVERIFY(!r.ok);
        QVERIFY2(r.reason.contains(mentions), qPrintable(r.reason));
    }

    void stateImagesFailWhenOneIsMissing() {
        SkinStateImages images;
        SkinLoadResult r = images.load(
            {path("state.bmp"), path("state.bmp"), path("absent.jpg"), path("state.bmp")},
            QSize(40, 20));
        QVERIFY(!r.ok);
        QVERIFY(r.reason.contains("absent.jpg"));
        QVERIFY(!images.isLoaded());

        QVERIFY(
            images
                .load({path("state.bmp"), path("state.bmp"), path("state.bmp"), path("state.bmp")},
                      QSize(40, 20))
                .ok);
        // Surfaces reach 100 pixels past the client area.
        QCOMPARE(images.surface(ButtonFace::Extra).size(), QSize(140, 120));
    }

    void placement() {
        writeText("place.ini",
                  "[ButtonInfo]\nkey_01e=10,20,30,40\nLABEL=5,6,70,8\nkeep=12,14,1,1\n"
                  "FEW=3,4,5\nLEFT_ARROW=50,2,20,24\n"
                  "[BUTTONINFO2]\nup_arrow_left2=21,1,20,24\n");
        CIniFile ini(path("place.ini"));
        SkinStateImages images;
        QVERIFY(
            images
                .load({path("state.bmp"), path("state.bmp"), path("state.bmp"), path("state.bmp")},
                      QSize(40, 20))
                .ok);
        QWidget parent;

        CPngButton key(&parent);
        placeImageButton(key, ini, "KEY_01E", images);
        QCOMPARE(key.geometry(), QRect(10, 20, 30, 40));
        QCOMPARE(key.faces().origin, QPoint(10, 20));
        QVERIFY(key.isEnabled());

        for (const char* absent : {"FUNC_G1", "FEW"}) {
            CPngButton b(&parent);
            placeImageButton(b, ini, absent, images);
            QCOMPARE(b.geometry(), QRect(1, 1, 1, 1));
            QVERIFY(!b.isEnabled());
        }

        QLabel label(&parent);
        placeControl(label, ini, "label");
        QCOMPARE(label.geometry(), QRect(5, 6, 70, 8));

        QLabel keep(&parent);
        keep.resize(33, 11);
        moveKeepSize(keep, ini, "KEEP");
        QCOMPARE(keep.geometry(), QRect(12, 14, 33, 11));

        QPixmap arrows(100, 50);
        CPngButton arrow(&parent);
        placeArrowButton(arrow, ini, "LEFT_ARROW", "UP_ARROW_LEFT2", arrows);
        QCOMPARE(arrow.geometry(), QRect(50, 2, 20, 24));
        QCOMPARE(arrow.faces().origin, QPoint(21, 1));
        QVERIFY(arrow.isEnabled());
    }

    // The shipped skin: its layout file and the generated pictures load, every image button
    // the main window places is in the file, and no two key buttons overlap.
    void defaultSkinIsComplete() {
        const QString skins = QCoreApplication::applicationDirPath() + "/Skins";
        CBaseDialog dialog(nullptr, skins + "/Main.ini", skins);
        SkinLoadResult r = dialog.setupScreen();
        QVERIFY2(r.ok, qPrintable(r.reason));
        QVERIFY(!dialog.shape().contains(QPoint(0, 0)));
        QVERIFY(dialog.shape().contains(QPoint(dialog.width() / 2, dialog.height() / 2)));
        SkinStateImages images;
        r = images.loadMain(skins, dialog.size());
        QVERIFY2(r.ok, qPrintable(r.reason));

        QStringList buttons = {"LUMERA_LINK",
                               "LUMERA_VER",
                               "FUNC_PROFILES",
                               "FUNC_MACRO",
                               "CONTROL_OK",
                               "CONTROL_CANCEL",
                               "CONTROL_HELP",
                               "CONTROL_CLOSE",
                               "CONTROL_MINIMIZE",
                               "CONTROL_MENU",
                               "CONTROL2_APPLY",
                               "LOCK_CAPS",
                               "LOCK_NUM",
                               "LOCK_SCROLL",
                               "LOCK_AB",
                               "FLIP_0",
                               "FLIP_1",
                               "FLIP_2",
                               "FUNC_PROFILE1",
                               "FUNC_PROFILE2",
                               "FUNC_PROFILE3",
                               "FUNC_DEFAULT",
                               "FUNC_SWITCH",
                               "KEY_FN",
                               "LEFT_ARROW",
                               "RIGHT_ARROW",
                               "CONTROL_XGcombox",
                               "CONTROL_LightSlider",
                               "CONTROL_SpeedSlider",
                               "CONTROL_DengStaPic",
                               "CONTROL_JDTStatic",
                               "CONTROL_umCombo",
                               "COLOR_R",
                               "COLOR_G",
                               "COLOR_B"};
        for (int i = 1; i <= 4; ++i) buttons << QString("FUNC_REPORT%1").arg(i);
        for (int i = 1; i <= 9; ++i) buttons << QString("FUNC_G%1").arg(i);
        QStringList keys;
        QFile file(skins + "/Main.ini");
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("KEY_") && !line.startsWith("KEY_FN"))
                keys << QString::fromLatin1(line.left(line.indexOf('=')));
        QCOMPARE(keys.size(), 105);
        QVector<QRect> placed;
        for (const QString& key : buttons + keys) {
            CPngButton b(&dialog);
            QRect at = placeImageButton(b, dialog.ini(), key, images);
            QVERIFY2(b.isEnabled(), qPrintable(key + " is missing from Main.ini"));
            QVERIFY2(QRect(QPoint(0, 0), dialog.size()).contains(at), qPrintable(key));
            if (key.startsWith("KEY_") || key.startsWith("FUNC_G")) {
                for (const QRect& other : placed)
                    QVERIFY2(!other.intersects(at), qPrintable(key + " overlaps another key"));
                placed << at;
            }
        }
        for (const char* arrow :
             {"UP_ARROW_LEFT1", "DOWN_ARROW_LEFT2", "UP_ARROW_RIGHT1", "DOWN_ARROW_RIGHT2"})
            QVERIFY(dialog.ini().rect(arrow, kButtonInfo2) != QRect(1, 1, 1, 1));
        QVERIFY(!QPixmap(skins + "/Arrow.jpg").isNull());
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
