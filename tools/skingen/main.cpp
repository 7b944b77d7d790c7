// skingen: draws the default skin's pictures from the main window's layout file.
// Every picture is written twice: NAME at one device pixel per layout pixel, NAME@2x twice as
// dense for high-density screens.
//
//   skingen --layout data/Skins/Main.ini --out <program folder>/Skins [--stamp FILE]
//           [--profile-layout data/Skins/Profile.ini]
//   skingen --write-ini data/Skins/Main.ini     (the layout file from the built-in layout)
//   skingen --composite data/Skins/Composite.ini --out DIR   (the key editor's pictures)
//   skingen --write-composite-ini data/Skins/Composite.ini
//   skingen --icons DIR --name NAME              (the program's icon as DIR/<n>x<n>/apps/NAME.png)

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "CompositeLayout.h"
#include "CompositePainter.h"
#include "MainLayout.h"
#include "PictureWriter.h"
#include "ProfileLayout.h"
#include "SkinPainter.h"
#include "core/skin/SkinLayout.h"

using skingen::ControlSpec;
using skingen::Face;
using skingen::MainLayout;
using skingen::PictureWriter;
using skingen::SkinPainter;

namespace {

// Prints the reason to standard error with a "skingen:" prefix and returns 1, so callers can write
// `return fail(...)` to end with a failing exit status.
int fail(const QString& why) {
    std::fprintf(stderr, "skingen: %s\n", qPrintable(why));
    return 1;
}

QRect toQRect(const tessera::SkinRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// Truncates the file at `path` and writes the built-in main layout's text as UTF-8. Only failing
// to open the file is reported.
int writeIni(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("cannot write " + path);
    f.write(MainLayout().iniText().toUtf8());
    return 0;
}

// Writes the built-in key editor layout as UTF-8, in the same way writeIni writes the main layout.
int writeCompositeIni(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("cannot write " + path);
    f.write(skingen::CompositeLayout().iniText().toUtf8());
    return 0;
}

// The key editor's five image sets and its shape, from the positions its layout file holds.
// Fails when the layout file leaves an icon button without a caption place.
QString generateComposite(const QString& iniPath, PictureWriter& out) {
    // Returns an error message instead of an exit status, so `generate` can pass it to `fail`. An
    // empty string means success.
    tessera::SkinLayout ini(iniPath.toStdString());
    const skingen::CompositeLayout layout;
    std::vector<skingen::CompositeControl> placed;
    // `c` is a copy, so the built-in layout's list is left as it is. Only controls whose key has a
    // real rectangle in the file are kept, with that rectangle.
    for (skingen::CompositeControl c : layout.controls()) {
        tessera::SkinRect r = ini.rect(c.control.key.toStdString());
        if (tessera::SkinLayout::isPlaceholder(r)) continue;
        c.control.rect = toQRect(r);
        placed.push_back(c);
    }
    // The caption check covers every page of the placed controls, and it runs before anything is
    // drawn.
    if (QString error = skingen::iconButtonWithoutCaption(
            iniPath, ini, skingen::CompositeLayout::allPages(placed));
        !error.isEmpty())
        return error;
    skingen::CompositePainter painter(placed);
    // Only four faces are written here: the colour faces exist only for the main window.
    const struct {
        Face face;
        const char* suffix;
    } faces[] = {{Face::Normal, "normal"},
                 {Face::Hover, "over"},
                 {Face::Pressed, "down"},
                 {Face::Disabled, "disable"}};
    // Writes one JPEG at quality 100 for each set and face pair, named by the set's prefix plus
    // the suffix. For example, a set with prefix P gives Pnormal.jpg, Pover.jpg, Pdown.jpg and
    // Pdisable.jpg.
    for (skingen::CompositeSet set : skingen::kCompositeSets) {
        for (const auto& f : faces) {
            out.save(
                skingen::CompositeLayout::prefix(set) + f.suffix + ".jpg",
                [&](qreal s) { return painter.window(set, f.face, s); }, 100);
        }
    }
    out.save(QString::fromStdString(ini.maskName()), [&](qreal s) { return painter.mask(s); });
    return {};
}

// The desktop's icon theme folders, one picture per size.
int writeIcons(const QString& dir, const QString& name) {
    // Each size gets its own folder, such as DIR/48x48/apps/NAME.png. The first folder or file
    // that fails stops the loop, and any sizes already written stay on disk.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
        if (!QDir().mkpath(folder)) return fail("cannot create " + folder);
        const QString path = folder + '/' + name + ".png";
        if (!SkinPainter::trayIcon(141, size).save(path)) return fail("cannot write " + path);
    }
    return 0;
}

// Draws every main-window picture into `outDir`. It then adds the key editor's and profile
// pictures when their layout files are given, and writes `stamp` last.
int generate(const QString& iniPath, const QString& outDir, const QString& stamp,
             const QString& compositeIni, const QString& profileIni) {
    if (!QFile::exists(iniPath)) return fail("no layout file " + iniPath);
    if (!QDir().mkpath(outDir)) return fail("cannot create " + outDir);
    tessera::SkinLayout ini(iniPath.toStdString());
    MainLayout layout;

    // Positions come from the layout file; a control the file leaves out is not drawn.
    std::vector<ControlSpec> placed;
    // As in generateComposite, each control is a copy. A placeholder rectangle means the file
    // leaves the control out.
    for (ControlSpec c : layout.controls()) {
        tessera::SkinRect r = ini.rect(c.key.toStdString());
        if (tessera::SkinLayout::isPlaceholder(r)) continue;
        c.rect = toQRect(r);
        placed.push_back(c);
    }
    // Any missing caption place ends the run before any picture is written.
    if (const QString error = skingen::iconButtonWithoutCaption(iniPath, ini, placed);
        !error.isEmpty())
        return fail(error);
    // Uses the layout file's size for `key`, and the fallback when the rectangle is a placeholder
    // or either side is zero or negative. For example, width 0 with fallback 44x24 gives 44x24.
    auto sizeOf = [&](const char* key, QSize fallback) {
        tessera::SkinRect r = ini.rect(key);
        return tessera::SkinLayout::isPlaceholder(r) || r.width <= 0 || r.height <= 0
                   ? fallback
                   : QSize(r.width, r.height);
    };

    PictureWriter out(outDir);
    SkinPainter painter(placed);
    // JPEG quality for the window pictures and the arrow sheet. The .bmp and .png saves pass no
    // quality.
    const int jpeg = 100;
    QString background = QString::fromStdString(ini.backgroundName());
    QString maskName = QString::fromStdString(ini.maskName());
    // Checked after the painter is built but before the first save, so a missing background name
    // writes nothing.
    if (background.isEmpty()) return fail("the layout file names no background");
    // `face` is captured by value because windowIn's parameter ends when it returns. `painter` is
    // captured by reference, so the inner lambda must not outlive this function.
    auto windowIn = [&](Face face) {
        return [&, face](qreal s) { return painter.window(face, s); };
    };
    // The normal face is saved under both the file's background name and main_normal.jpg.
    out.save(QStringList{background, "main_normal.jpg"}, windowIn(Face::Normal), jpeg);
    // When the mask and background share a name, the mask is skipped so that it does not overwrite
    // the background picture.
    if (maskName != background) out.save(maskName, [&](qreal s) { return painter.mask(s); });
    out.save("main_over.jpg", windowIn(Face::Hover), jpeg);
    out.save("main_down.jpg", windowIn(Face::Pressed), jpeg);
    out.save("main_disable.jpg", windowIn(Face::Disabled), jpeg);
    out.save("main_color0.jpg", windowIn(Face::ColourOff), jpeg);
    out.save("main_color1.jpg", windowIn(Face::ColourOn), jpeg);
    out.save(
        "Arrow.jpg",
        [&](qreal s) { return painter.arrowSheet(layout.arrows(), layout.arrowSheetSize(), s); },
        jpeg);

    using D = SkinPainter::Direction;
    // Both toggle pairs are drawn unpressed as "up" and on as "down". Each takes its size from its
    // own control.
    QSize toggle = sizeOf("CONTROL_DengStaPic", QSize(44, 24));
    out.save("dengup.bmp", [&](qreal s) { return SkinPainter::toggle(toggle, false, s); });
    out.save("dengdown.bmp", [&](qreal s) { return SkinPainter::toggle(toggle, true, s); });
    QSize multi = sizeOf("CONTROL_HXsjsStaPic", QSize(44, 24));
    out.save("sjsup.bmp", [&](qreal s) { return SkinPainter::toggle(multi, false, s); });
    out.save("sjsdown.bmp", [&](qreal s) { return SkinPainter::toggle(multi, true, s); });
    QSize dir = sizeOf("CONTROL_BLFXLStaPic", QSize(40, 28));
    const struct {
        const char* name;
        D d;
    } dirs[] = {{"left", D::Left}, {"right", D::Right}, {"up", D::Up}, {"down", D::Down}};
    // Each direction gives two files, such as leftup.bmp unpressed and leftdown.bmp pressed, all
    // at the size of the CONTROL_BLFXLStaPic control.
    for (const auto& d : dirs) {
        out.save(QString("%1up.bmp").arg(d.name),
                 [&](qreal s) { return SkinPainter::direction(dir, d.d, false, s); });
        out.save(QString("%1down.bmp").arg(d.name),
                 [&](qreal s) { return SkinPainter::direction(dir, d.d, true, s); });
    }
    const struct {
        const char* name;
        D d;
        bool pressed;
    } spreads[] = {{"kuosan.bmp", D::Outward, false},
                   {"kuosandown.bmp", D::Outward, true},
                   {"julong.bmp", D::Inward, false},
                   {"julongdown.bmp", D::Inward, true}};
    // The spread and gather buttons reuse the direction size, with the Outward and Inward arrows.
    for (const auto& d : spreads)
        out.save(d.name, [&](qreal s) { return SkinPainter::direction(dir, d.d, d.pressed, s); });
    QSize sw = sizeOf("CONTROL_HONGPIC", QSize(28, 28));
    const struct {
        const char* name;
        QColor colour;
    } swatches[] = {{"hong", QColor(0xf0, 0x3e, 0x4a)},
                    {"huang", QColor(0xf5, 0xc5, 0x2b)},
                    {"lv", QColor(0x2e, 0xc9, 0x5c)},
                    {"lan", QColor(0x34, 0x7d, 0xf0)}};
    // Each colour gives an unselected file, such as hong.bmp, and a selected file, such as
    // hongok.bmp.
    for (const auto& s : swatches) {
        out.save(QString("%1.bmp").arg(s.name),
                 [&](qreal k) { return SkinPainter::swatch(sw, s.colour, false, k); });
        out.save(QString("%1ok.bmp").arg(s.name),
                 [&](qreal k) { return SkinPainter::swatch(sw, s.colour, true, k); });
    }
    QSize tool = sizeOf("CONTROL_USERgjStaPic1", QSize(32, 28));
    // Tool indices 0 and 1 are written as user1 and user2, so the file number is one more than the
    // index passed to `tool`.
    for (int t = 0; t < 2; ++t) {
        out.save(QString("user%1up.bmp").arg(t + 1),
                 [&](qreal s) { return SkinPainter::tool(tool, t, false, s); });
        out.save(QString("user%1down.bmp").arg(t + 1),
                 [&](qreal s) { return SkinPainter::tool(tool, t, true, s); });
    }
    // Slider pictures: 0..4 brightness positions, 5..9 speed positions, 10..25 the speed
    // slider for values only the keyboard can set (shown at its fastest end).
    QSize slider = sizeOf("CONTROL_LightSlider", QSize(170, 28));
    // Traced: n=3 gives brightness position 3; n=7 gives speed position 2; n=12 gives speed
    // position 0. The `speed` flag is true for every n from 5 on.
    for (int n = 0; n <= 25; ++n) {
        int position = n <= 4 ? n : (n <= 9 ? n - 5 : 0);
        out.save(QString("%1.bmp").arg(n),
                 [&](qreal s) { return SkinPainter::slider(slider, position, n >= 5, s); });
    }
    QSize jdt = sizeOf("CONTROL_JDTStatic", QSize(180, 16));
    // Files jdt1 to jdt10 hold frames 0 to 9.
    for (int i = 1; i <= 10; ++i)
        out.save(QString("jdt%1.bmp").arg(i),
                 [&](qreal s) { return SkinPainter::progress(jdt, i - 1, s); });
    QSize colourSize = sizeOf("CONTROL_Color1", QSize(24, 24));
    // Hues are spaced 45 degrees apart: Color1 is hue 0, Color3 is hue 90 and Color8 is hue 315.
    // All use saturation 200 and value 240.
    for (int i = 1; i <= 8; ++i)
        out.save(QString("Color%1.bmp").arg(i), [&](qreal s) {
            return SkinPainter::swatch(colourSize, QColor::fromHsv((i - 1) * 45, 200, 240), false,
                                       s);
        });
    // Tray icons are always drawn at 64 pixels here, independent of any control size.
    for (int id : {128, 141, 142})
        out.save(QString("icon%1.png").arg(id),
                 [&](qreal s) { return SkinPainter::trayIcon(id, 64, s); });

    if (!compositeIni.isEmpty()) {
        // A named key editor layout file that does not exist ends the run. The main pictures
        // already saved stay on disk.
        if (!QFile::exists(compositeIni)) return fail("no layout file " + compositeIni);
        if (const QString error = generateComposite(compositeIni, out); !error.isEmpty())
            return fail(error);
    }

    if (!profileIni.isEmpty()) {
        // Unlike the key editor file, the profile layout's existence is not checked here. Any
        // failure comes back as a message from generateProfileSkin.
        if (const QString error = skingen::generateProfileSkin(profileIni, out); !error.isEmpty())
            return fail(error);
    }
    // Write failures are collected by `out` and reported together after all saves. This way one
    // failed file does not stop the others.
    if (!out.failed().isEmpty()) return fail("cannot write " + out.failed().join(", "));
    // The stamp is created empty and only after every picture was written.
    if (!stamp.isEmpty()) {
        QFile f(stamp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail("cannot write " + stamp);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Text needs a font database, which needs an application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    QString layout, outDir, stamp, iniOut, composite, compositeIniOut, iconDir, iconName,
        profileLayout;
    // Arguments are read as option and value pairs. A final option with no value is silently
    // ignored, because the loop needs `i + 1` to be in range.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--layout")
            layout = args[i + 1];
        else if (args[i] == "--out")
            outDir = args[i + 1];
        else if (args[i] == "--stamp")
            stamp = args[i + 1];
        else if (args[i] == "--profile-layout")
            profileLayout = args[i + 1];
        else if (args[i] == "--write-ini")
            iniOut = args[i + 1];
        else if (args[i] == "--composite")
            composite = args[i + 1];
        else if (args[i] == "--write-composite-ini")
            compositeIniOut = args[i + 1];
        else if (args[i] == "--icons")
            iconDir = args[i + 1];
        else if (args[i] == "--name")
            iconName = args[i + 1];
        else
            return fail("unknown argument " + args[i]);
    }
    // Only one mode runs, in this order: writing the layout file, then writing the composite
    // layout file, then writing icons. Any other options given with these are ignored.
    if (!iniOut.isEmpty()) return writeIni(iniOut);
    if (!compositeIniOut.isEmpty()) return writeCompositeIni(compositeIniOut);
    if (!iconDir.isEmpty())
        return iconName.isEmpty() ? fail("--icons needs --name") : writeIcons(iconDir, iconName);
    // Drawing the skin needs both --layout and --out. Without them the usage text is printed and
    // the exit status is 1.
    if (layout.isEmpty() || outDir.isEmpty())
        return fail(
            "usage: skingen --layout Main.ini --out DIR [--composite Composite.ini]"
            " [--profile-layout Profile.ini] [--stamp FILE] | --write-ini FILE"
            " | --write-composite-ini FILE | --icons DIR --name NAME");
    return generate(layout, outDir, stamp, composite, profileLayout);
}
