// Opening a skinned window: the background and mask of the shipped main window decoded, the
// shape built from the mask, and the background cut to that shape with an alpha channel.
// The skin is the program folder's (next to this binary) unless TESSERA_SKINS names another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "gui/skin/CBaseDialog.h"

namespace {

QString skinFolder() {
    const QByteArray env = qgetenv("TESSERA_SKINS");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Skins"));
}

void BM_SetupScreenMainWindow(benchmark::State& state) {
    const QString skins = skinFolder();
    for (auto _ : state) {
        tessera::CBaseDialog dialog(nullptr, skins + QStringLiteral("/Main.ini"), skins);
        if (!dialog.setupScreen()) {
            state.SkipWithError("the shipped skin did not load");
            return;
        }
        benchmark::DoNotOptimize(dialog.shapedBackground().constBits());
    }
}
BENCHMARK(BM_SetupScreenMainWindow)->Unit(benchmark::kMillisecond);

// The part of the set-up that gives the window its alpha: the decoded background cut to the
// shape (the same painter calls as the set-up makes).
void BM_CutBackgroundToShape(benchmark::State& state) {
    const QString skins = skinFolder();
    const QImage background(skins + QStringLiteral("/main_bg.jpg"));
    const QRegion shape =
        tessera::CBaseDialog::shapeFromMask(QImage(skins + QStringLiteral("/main_mask.bmp")));
    if (background.isNull() || shape.isEmpty()) {
        state.SkipWithError("the shipped skin did not load");
        return;
    }
    for (auto _ : state) {
        QImage shaped(background.size(), QImage::Format_ARGB32_Premultiplied);
        shaped.fill(Qt::transparent);
        QPainter p(&shaped);
        p.setClipRegion(shape);
        p.drawImage(0, 0, background);
        p.end();
        benchmark::DoNotOptimize(shaped.constBits());
    }
}
BENCHMARK(BM_CutBackgroundToShape)->Unit(benchmark::kMillisecond);

// One full repaint of the shaped window (what every expose costs).
void BM_PaintMainWindow(benchmark::State& state) {
    const QString skins = skinFolder();
    tessera::CBaseDialog dialog(nullptr, skins + QStringLiteral("/Main.ini"), skins);
    if (!dialog.setupScreen()) {
        state.SkipWithError("the shipped skin did not load");
        return;
    }
    QImage target(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        dialog.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
