// Skinned dialogs: screen set-up from the layout file, the window shape, load failures and
// the placement of controls.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinStateImages.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ImageButtonPlacement.h"
#include "support/XServer.h"

using namespace tessera;

namespace {

// Set in the copy of this test that runs on a real X server.
constexpr char kX11Child[] = "TESSERA_SKIN_X11_CHILD";

}  // namespace

// A QtTest suite whose slots write layout files and pictures into one temporary directory kept for
// the whole run, build a CBaseDialog or place controls from them, and compare sizes, shapes,
// masks, pixels and failure reasons. initTestCase writes the shared pictures first, so every later
// slot may name bg.bmp, mask.bmp, state.bmp or broken.jpg.
class TestSkin : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Layout files name their pictures relative to dir_.path(), which every dialog here gets as
    // its base directory, so these short names are enough.
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Truncates, so a slot can rewrite a file another slot wrote: white.ini is written by two
    // slots with different pictures.
    void writeText(const QString& name, const QByteArray& text) {
        QFile f(path(name));
        // A QVERIFY failure here records the failure and leaves only this helper, not the calling
        // slot.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // 40 x 20: dark, with white corners in the mask.
    void writeImages() {
        // RGB32 carries no alpha; (20, 30, 40) is the colour the painting checks later expect at
        // an unmasked pixel.
        QImage bg(40, 20, QImage::Format_RGB32);
        bg.fill(QColor(20, 30, 40));
        QVERIFY(bg.save(path("bg.bmp")));
        // The mask starts as a copy of the background, so only the two corner pixels set to white
        // below differ; the shape checks expect exactly those two points to fall outside.
        QImage mask = bg;
        mask.setPixel(0, 0, qRgb(255, 255, 255));
        mask.setPixel(39, 19, qRgb(255, 255, 255));
        QVERIFY(mask.save(path("mask.bmp")));
        QVERIFY(bg.save(path("state.bmp")));
        // A picture extension over text content, for the undecodable-background row of
        // loadFailuresNameTheFile.
        writeText("broken.jpg", "not a picture at all");
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        writeImages();
    }

    void setupSizesShapesAndHides() {
        writeText("ok.ini", "[screen]\nmain=bg.bmp\nMASK=mask.bmp\n");
        // ok.ini writes its section and keys in a different case from the other layout files, and
        // the load is still expected to succeed.
        CBaseDialog dialog(nullptr, path("ok.ini"), dir_.path());
        // The move comes before setupScreen so the position check below shows that set-up resizes
        // the dialog to the 40 x 20 background without moving it.
        dialog.move(30, 40);
        SkinLoadResult r = dialog.setupScreen();
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(dialog.size(), QSize(40, 20));
        QCOMPARE(dialog.pos(), QPoint(30, 40));
        // Set-up leaves the dialog hidden.
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!dialog.shape().contains(QPoint(0, 0)));
        QVERIFY(!dialog.shape().contains(QPoint(39, 19)));
        QVERIFY(dialog.shape().contains(QPoint(1, 0)));
        QVERIFY(dialog.shape().contains(QPoint(20, 10)));
        // With a mask that cuts something away, the widget mask is the same region as the shape.
        QCOMPARE(dialog.mask(), dialog.shape());
        // Painting shows the background unscaled, and nothing outside the shape: a compositor
        // that ignores the mask (Wayland) shows the same outline.
        const QImage shot = dialog.grab().toImage();
        // (5, 5) is away from both white mask pixels, so it shows the background colour unchanged.
        QCOMPARE(shot.pixelColor(5, 5), QColor(20, 30, 40));
        QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(shot.pixelColor(39, 19).alpha(), 0);
        QCOMPARE(shot.pixelColor(1, 0), QColor(20, 30, 40));
    }

    // An all-white mask leaves nothing of the window: no pixel drawn, no pixel in the mask.
    void whiteMaskShowsNothing() {
        QImage white(40, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(path("white.bmp")));
        writeText("white.ini", "[SCREEN]\nMain=bg.bmp\nMask=white.bmp\n");
        CBaseDialog dialog(nullptr, path("white.ini"), dir_.path());
        QVERIFY(dialog.setupScreen().ok);
        // No pixel of an all-white mask is inside, so the shape is empty, yet the region kept as
        // the widget mask is not empty: it lies wholly outside the window's rectangle.
        QVERIFY(dialog.shape().isEmpty());
        QVERIFY(!dialog.mask().isEmpty());
        QVERIFY(!dialog.mask().intersects(dialog.rect()));
        const QImage shot = dialog.grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) QCOMPARE(shot.pixelColor(x, y).alpha(), 0);
    }

    void missingMaskUsesTheBackground() {
        // Without a Mask key the shape is the whole 40 x 20 background rectangle.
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
        // (255, 255, 254) is one step off white in blue only, and it still counts as inside, so
        // the whole 30 x 10 rectangle is the shape.
        full.fill(QColor(255, 255, 254));  // nearly white is inside
        QCOMPARE(CBaseDialog::shapeFromMask(full), QRegion(0, 0, 30, 10));
    }

    // On a real X server the shape is what the screen shows: outside it the windows below
    // show through, an all-white mask shows nothing. The offscreen platform keeps masks
    // without applying them, so this test runs its X11 half in a copy of itself on Xvfb.
    void shapeOnX11() {
        // The copy started below runs with kX11Child set; without this skip it would start a copy
        // of its own.
        if (qEnvironmentVariableIsSet(kX11Child)) QSKIP("the copy runs only the X11 half");
        tessera::test::XServer x;
        // Without a usable X server the slot is skipped, giving the reason the server reports.
        if (!x.ok()) QSKIP(qPrintable(x.why()));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The copy is pointed at the Xvfb display, made to use the xcb platform, and marked by
        // kX11Child so its own guard lets shapeOnX11Screen run.
        environment.insert(QStringLiteral("DISPLAY"), x.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QString::fromLatin1(kX11Child), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // Merged channels, so a failure message carries all of the copy's output.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the slot on the command line makes the copy run only shapeOnX11Screen.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("shapeOnX11Screen")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // A skipped slot also leaves exit code 0; only the PASS line shows that the X11 checks
        // really ran.
        QVERIFY2(output.contains("PASS   : TestSkin::shapeOnX11Screen"), output.constData());
    }
    void shapeOnX11Screen() {
        if (!qEnvironmentVariableIsSet(kX11Child)) QSKIP("run by shapeOnX11 on Xvfb");
        // A green backdrop; a red dialog whose mask cuts away its left ten columns; a red
        // dialog with an all-white mask.
        QImage red(60, 40, QImage::Format_RGB32);
        red.fill(QColor(220, 0, 0));
        QVERIFY(red.save(path("red.bmp")));
        QImage cut = red;
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < 10; ++x) cut.setPixel(x, y, qRgb(255, 255, 255));
        QVERIFY(cut.save(path("cut.bmp")));
        QImage white(60, 40, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(path("white.bmp")));
        writeText("cut.ini", "[SCREEN]\nMain=red.bmp\nMask=cut.bmp\n");
        writeText("white.ini", "[SCREEN]\nMain=red.bmp\nMask=white.bmp\n");

        // A green 400 x 300 window at the screen origin, shown first, so any pixel a dialog leaves
        // undrawn shows green.
        QWidget backdrop(nullptr, Qt::FramelessWindowHint);
        backdrop.setAutoFillBackground(true);
        backdrop.setPalette(QPalette(QColor(0, 200, 0)));
        backdrop.setGeometry(0, 0, 400, 300);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        CBaseDialog none(nullptr, path("white.ini"), dir_.path());
        QVERIFY(none.setupScreen().ok);
        // The two 60 x 40 dialogs sit at x 100 and x 200, so their screen rectangles do not
        // overlap.
        none.move(200, 100);
        none.show();
        CBaseDialog shaped(nullptr, path("cut.ini"), dir_.path());
        QVERIFY(shaped.setupScreen().ok);
        shaped.move(100, 100);
        shaped.show();

        QScreen* screen = QGuiApplication::primaryScreen();
        auto shotAt = [&](QPoint origin) {
            // Window id 0 grabs from the whole screen, a rectangle the size of one dialog at the
            // given origin.
            return screen->grabWindow(0, origin.x(), origin.y(), 60, 40).toImage();
        };
        const QColor green(0, 200, 0), shownRed(220, 0, 0);
        // The shaped dialog was shown last: once it is on the screen, so is the other.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Polls for up to 10 seconds until the centre pixel (30, 20) of the shaped dialog
                // shows red.
                return shotAt({100, 100}).pixelColor(30, 20) == shownRed;
            },
            10000));
        const QImage shapedShot = shotAt({100, 100});
        // Columns 0 to 9 were made white in cut.bmp, so (0, 0) and (9, 39) show the backdrop while
        // column 10 shows the dialog.
        QCOMPARE(shapedShot.pixelColor(0, 0), green);
        QCOMPARE(shapedShot.pixelColor(9, 39), green);
        QCOMPARE(shapedShot.pixelColor(10, 0), shownRed);
        const QImage noneShot = shotAt({200, 100});
        // Every pixel where the all-white-mask dialog stands shows the backdrop.
        for (int y = 0; y < noneShot.height(); ++y)
            for (int x = 0; x < noneShot.width(); ++x) QCOMPARE(noneShot.pixelColor(x, y), green);
    }

    // Each row gives a layout file's text and the part its failure reason must contain: the
    // section name when the Main key is absent, otherwise the file that is missing or cannot be
    // decoded.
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
        // All rows write the same bad.ini, one row at a time.
        CBaseDialog dialog(nullptr, path("bad.ini"), dir_.path());
        SkinLoadResult r = dialog.setupScreen();
        QVERIFY(!r.ok);
        QVERIFY2(r.reason.contains(mentions), qPrintable(r.reason));
    }

    void stateImagesFailWhenOneIsMissing() {
        SkinStateImages images;
        // The third of four paths is missing; the load must fail, name that file, and leave the
        // object reporting not loaded.
        SkinLoadResult r = images.load(
            {path("state.bmp"), path("state.bmp"), path("absent.jpg"), path("state.bmp")},
            QSize(40, 20));
        QVERIFY(!r.ok);
        QVERIFY(r.reason.contains("absent.jpg"));
        QVERIFY(!images.isLoaded());

        // The same object loads once all four pictures exist, so a failed load does not block a
        // later one.
        QVERIFY(
            images
                .load({path("state.bmp"), path("state.bmp"), path("state.bmp"), path("state.bmp")},
                      QSize(40, 20))
                .ok);
        // Surfaces reach 100 pixels past the client area.
        QCOMPARE(images.surface(ButtonFace::Extra).size(), QSize(140, 120));
    }

    void placement() {
        // Mixed-case names test the lookup; FEW has only three numbers; the arrow's face entry
        // sits in a second section.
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
        // The name is asked for in upper case and the file holds it in lower case; the button
        // takes the rectangle and its face origin is the rectangle's top-left corner.
        placeImageButton(key, ini, "KEY_01E", images);
        QCOMPARE(key.geometry(), QRect(10, 20, 30, 40));
        QCOMPARE(key.faces().origin, QPoint(10, 20));
        QVERIFY(key.isEnabled());

        // An absent entry and a three-number entry end alike: the button sits at the 1 x 1
        // rectangle at (1, 1) and is disabled.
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
        // moveKeepSize takes only the position (12, 14) from the entry and keeps the 33 x 11 size
        // set here.
        keep.resize(33, 11);
        moveKeepSize(keep, ini, "KEEP");
        QCOMPARE(keep.geometry(), QRect(12, 14, 33, 11));

        QPixmap arrows(100, 50);
        CPngButton arrow(&parent);
        // The geometry comes from LEFT_ARROW, the face origin (21, 1) from UP_ARROW_LEFT2 in the
        // second section.
        placeArrowButton(arrow, ini, "LEFT_ARROW", "UP_ARROW_LEFT2", arrows);
        QCOMPARE(arrow.geometry(), QRect(50, 2, 20, 24));
        QCOMPARE(arrow.faces().origin, QPoint(21, 1));
        QVERIFY(arrow.isEnabled());
    }

    // The shipped skin: its layout file and the generated pictures load, every image button
    // the main window places is in the file, and no two key buttons overlap.
    void defaultSkinIsComplete() {
        // The shipped skin is looked for in a Skins directory beside the test binary.
        const QString skins = QCoreApplication::applicationDirPath() + "/Skins";
        CBaseDialog dialog(nullptr, skins + "/Main.ini", skins);
        SkinLoadResult r = dialog.setupScreen();
        QVERIFY2(r.ok, qPrintable(r.reason));
        // The shipped mask cuts away the top-left corner and keeps the middle.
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
        // Key names are the text before '=' on each Main.ini line starting with KEY_; KEY_FN is
        // skipped because the list above already holds it.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("KEY_") && !line.startsWith("KEY_FN"))
                keys << QString::fromLatin1(line.left(line.indexOf('=')));
        // The shipped layout must list exactly 105 such keys.
        QCOMPARE(keys.size(), 105);
        QVector<QRect> placed;
        for (const QString& key : buttons + keys) {
            CPngButton b(&dialog);
            QRect at = placeImageButton(b, dialog.ini(), key, images);
            // A missing or malformed entry leaves the button disabled, as the placement slot
            // shows, so an enabled button proves the entry is there.
            QVERIFY2(b.isEnabled(), qPrintable(key + " is missing from Main.ini"));
            QVERIFY2(QRect(QPoint(0, 0), dialog.size()).contains(at), qPrintable(key));
            // Only KEY_ and FUNC_G buttons, KEY_FN among them, are checked pairwise against all
            // placed before them; other controls may overlap.
            if (key.startsWith("KEY_") || key.startsWith("FUNC_G")) {
                for (const QRect& other : placed)
                    QVERIFY2(!other.intersects(at), qPrintable(key + " overlaps another key"));
                placed << at;
            }
        }
        // The 1 x 1 rectangle at (1, 1) is what an absent entry yields, so a different rectangle
        // means the arrow face entry exists in the second section.
        for (const char* arrow :
             {"UP_ARROW_LEFT1", "DOWN_ARROW_LEFT2", "UP_ARROW_RIGHT1", "DOWN_ARROW_RIGHT2"})
            QVERIFY(dialog.ini().rect(arrow, kButtonInfo2) != QRect(1, 1, 1, 1));
        QVERIFY(!QPixmap(skins + "/Arrow.jpg").isNull());
    }
};

// Creates the application object and runs the slots in declaration order; the moc include is
// needed because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
