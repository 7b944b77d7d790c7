// skingen: draws the default skin's pictures from the main window's layout file.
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
#include "ProfileLayout.h"
#include "SkinPainter.h"
#include "core/skin/SkinLayout.h"

using skingen::ControlSpec;
using skingen::Face;
using skingen::MainLayout;
using skingen::SkinPainter;

namespace {

int fail(const QString& why) {
    std::fprintf(stderr, "skingen: %s\n", qPrintable(why));
    return 1;
}

QRect toQRect(const tessera::SkinRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

class Writer {
  public:
    explicit Writer(QString dir) : dir_(std::move(dir)) {}
    void save(const QImage& img, const QString& name, int quality = -1) {
        QString path = dir_ + '/' + name;
        if (!img.save(path, nullptr, quality)) failed_ << path;
    }
    const QStringList& failed() const { return failed_; }

  private:
    QString dir_;
    QStringList failed_;
};

int writeIni(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("cannot write " + path);
    f.write(MainLayout().iniText().toUtf8());
    return 0;
}

int writeCompositeIni(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("cannot write " + path);
    f.write(skingen::CompositeLayout().iniText().toUtf8());
    return 0;
}

// The key editor's five image sets and its shape, from the positions its layout file holds.
// Fails when the layout file leaves an icon button without a caption place.
QString generateComposite(const QString& iniPath, Writer& out) {
    tessera::SkinLayout ini(iniPath.toStdString());
    const skingen::CompositeLayout layout;
    std::vector<skingen::CompositeControl> placed;
    for (skingen::CompositeControl c : layout.controls()) {
        tessera::SkinRect r = ini.rect(c.control.key.toStdString());
        if (tessera::SkinLayout::isPlaceholder(r)) continue;
        c.control.rect = toQRect(r);
        placed.push_back(c);
    }
    if (QString error = skingen::iconButtonWithoutCaption(
            iniPath, ini, skingen::CompositeLayout::allPages(placed));
        !error.isEmpty())
        return error;
    skingen::CompositePainter painter(placed);
    const struct {
        Face face;
        const char* suffix;
    } faces[] = {{Face::Normal, "normal"},
                 {Face::Hover, "over"},
                 {Face::Pressed, "down"},
                 {Face::Disabled, "disable"}};
    for (skingen::CompositeSet set : skingen::kCompositeSets) {
        for (const auto& f : faces) {
            out.save(painter.window(set, f.face),
                     skingen::CompositeLayout::prefix(set) + f.suffix + ".jpg", 100);
        }
    }
    out.save(painter.mask(), QString::fromStdString(ini.maskName()));
    return {};
}

// The desktop's icon theme folders, one picture per size.
int writeIcons(const QString& dir, const QString& name) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
        if (!QDir().mkpath(folder)) return fail("cannot create " + folder);
        const QString path = folder + '/' + name + ".png";
        if (!SkinPainter::trayIcon(141, size).save(path)) return fail("cannot write " + path);
    }
    return 0;
}

int generate(const QString& iniPath, const QString& outDir, const QString& stamp,
             const QString& compositeIni, const QString& profileIni) {
    if (!QFile::exists(iniPath)) return fail("no layout file " + iniPath);
    if (!QDir().mkpath(outDir)) return fail("cannot create " + outDir);
    tessera::SkinLayout ini(iniPath.toStdString());
    MainLayout layout;

    // Positions come from the layout file; a control the file leaves out is not drawn.
    std::vector<ControlSpec> placed;
    for (ControlSpec c : layout.controls()) {
        tessera::SkinRect r = ini.rect(c.key.toStdString());
        if (tessera::SkinLayout::isPlaceholder(r)) continue;
        c.rect = toQRect(r);
        placed.push_back(c);
    }
    if (const QString error = skingen::iconButtonWithoutCaption(iniPath, ini, placed);
        !error.isEmpty())
        return fail(error);
    auto sizeOf = [&](const char* key, QSize fallback) {
        tessera::SkinRect r = ini.rect(key);
        return tessera::SkinLayout::isPlaceholder(r) || r.width <= 0 || r.height <= 0
                   ? fallback
                   : QSize(r.width, r.height);
    };

    Writer out(outDir);
    SkinPainter painter(placed);
    const int jpeg = 100;
    QImage normal = painter.window(Face::Normal);
    QString background = QString::fromStdString(ini.backgroundName());
    QString maskName = QString::fromStdString(ini.maskName());
    if (background.isEmpty()) return fail("the layout file names no background");
    out.save(normal, background, jpeg);
    if (maskName != background) out.save(painter.mask(), maskName);
    out.save(normal, "main_normal.jpg", jpeg);
    out.save(painter.window(Face::Hover), "main_over.jpg", jpeg);
    out.save(painter.window(Face::Pressed), "main_down.jpg", jpeg);
    out.save(painter.window(Face::Disabled), "main_disable.jpg", jpeg);
    out.save(painter.window(Face::ColourOff), "main_color0.jpg", jpeg);
    out.save(painter.window(Face::ColourOn), "main_color1.jpg", jpeg);
    out.save(painter.arrowSheet(layout.arrows(), layout.arrowSheetSize()), "Arrow.jpg", jpeg);

    using D = SkinPainter::Direction;
    QSize toggle = sizeOf("CONTROL_DengStaPic", QSize(44, 24));
    out.save(SkinPainter::toggle(toggle, false), "dengup.bmp");
    out.save(SkinPainter::toggle(toggle, true), "dengdown.bmp");
    QSize multi = sizeOf("CONTROL_HXsjsStaPic", QSize(44, 24));
    out.save(SkinPainter::toggle(multi, false), "sjsup.bmp");
    out.save(SkinPainter::toggle(multi, true), "sjsdown.bmp");
    QSize dir = sizeOf("CONTROL_BLFXLStaPic", QSize(40, 28));
    const struct {
        const char* name;
        D d;
    } dirs[] = {{"left", D::Left}, {"right", D::Right}, {"up", D::Up}, {"down", D::Down}};
    for (const auto& d : dirs) {
        out.save(SkinPainter::direction(dir, d.d, false), QString("%1up.bmp").arg(d.name));
        out.save(SkinPainter::direction(dir, d.d, true), QString("%1down.bmp").arg(d.name));
    }
    out.save(SkinPainter::direction(dir, D::Outward, false), "kuosan.bmp");
    out.save(SkinPainter::direction(dir, D::Outward, true), "kuosandown.bmp");
    out.save(SkinPainter::direction(dir, D::Inward, false), "julong.bmp");
    out.save(SkinPainter::direction(dir, D::Inward, true), "julongdown.bmp");
    QSize sw = sizeOf("CONTROL_HONGPIC", QSize(28, 28));
    const struct {
        const char* name;
        QColor colour;
    } swatches[] = {{"hong", QColor(0xf0, 0x3e, 0x4a)},
                    {"huang", QColor(0xf5, 0xc5, 0x2b)},
                    {"lv", QColor(0x2e, 0xc9, 0x5c)},
                    {"lan", QColor(0x34, 0x7d, 0xf0)}};
    for (const auto& s : swatches) {
        out.save(SkinPainter::swatch(sw, s.colour, false), QString("%1.bmp").arg(s.name));
        out.save(SkinPainter::swatch(sw, s.colour, true), QString("%1ok.bmp").arg(s.name));
    }
    QSize tool = sizeOf("CONTROL_USERgjStaPic1", QSize(32, 28));
    for (int t = 0; t < 2; ++t) {
        out.save(SkinPainter::tool(tool, t, false), QString("user%1up.bmp").arg(t + 1));
        out.save(SkinPainter::tool(tool, t, true), QString("user%1down.bmp").arg(t + 1));
    }
    // Slider pictures: 0..4 brightness positions, 5..9 speed positions, 10..25 the speed
    // slider for values only the keyboard can set (shown at its fastest end).
    QSize slider = sizeOf("CONTROL_LightSlider", QSize(170, 28));
    for (int n = 0; n <= 25; ++n) {
        int position = n <= 4 ? n : (n <= 9 ? n - 5 : 0);
        out.save(SkinPainter::slider(slider, position, n >= 5), QString("%1.bmp").arg(n));
    }
    QSize jdt = sizeOf("CONTROL_JDTStatic", QSize(180, 16));
    for (int i = 1; i <= 10; ++i)
        out.save(SkinPainter::progress(jdt, i - 1), QString("jdt%1.bmp").arg(i));
    QSize colourSize = sizeOf("CONTROL_Color1", QSize(24, 24));
    for (int i = 1; i <= 8; ++i)
        out.save(SkinPainter::swatch(colourSize, QColor::fromHsv((i - 1) * 45, 200, 240), false),
                 QString("Color%1.bmp").arg(i));
    for (int id : {128, 141, 142})
        out.save(SkinPainter::trayIcon(id), QString("icon%1.png").arg(id));

    if (!compositeIni.isEmpty()) {
        if (!QFile::exists(compositeIni)) return fail("no layout file " + compositeIni);
        if (const QString error = generateComposite(compositeIni, out); !error.isEmpty())
            return fail(error);
    }

    if (!out.failed().isEmpty()) return fail("cannot write " + out.failed().join(", "));
    if (!profileIni.isEmpty()) {
        if (const QString error = skingen::generateProfileSkin(profileIni, outDir);
            !error.isEmpty())
            return fail(error);
    }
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
    if (!iniOut.isEmpty()) return writeIni(iniOut);
    if (!compositeIniOut.isEmpty()) return writeCompositeIni(compositeIniOut);
    if (!iconDir.isEmpty())
        return iconName.isEmpty() ? fail("--icons needs --name") : writeIcons(iconDir, iconName);
    if (layout.isEmpty() || outDir.isEmpty())
        return fail(
            "usage: skingen --layout Main.ini --out DIR [--composite Composite.ini]"
            " [--profile-layout Profile.ini] [--stamp FILE] | --write-ini FILE"
            " | --write-composite-ini FILE | --icons DIR --name NAME");
    return generate(layout, outDir, stamp, composite, profileLayout);
}
