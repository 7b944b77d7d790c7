// The lighting panel in the real main window (offscreen) against a real vkbd:
//   slider/...     a press on the brightness slider until its write is answered on the wire
//                  (the window sends it off its thread and keeps painting meanwhile);
//   previewTick/N  one tick of effect N's preview: the key buttons recoloured and repainted.
// Run from the build folder: build/bin/bench_gui_lighting_panel
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QtTest>
#include <memory>

#include "core/keys/ControlIds.h"
#include "core/lighting/LightingBlock.h"
#include "gui/lighting/LightingPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/widgets/PictureSlider.h"
#include "lib/WindowBenchmarkMain.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

struct Window {
    IsolatedEnvironment env;
    VkbdProcess vkbd{env.root()};
    MainWindowHarness harness;
    LightingPanel* panel = nullptr;

    bool start() {
        if (!vkbd.running() || !harness.start(true).ok) return false;
        harness.window->showMainWindow();
        panel = harness.window->findChild<LightingPanel*>();
        QTest::mouseClick(panel->control(control::kPanelSwitch), Qt::LeftButton);
        return QTest::qWaitFor([&] { return panel->isOpen() && !harness.window->runner().busy(); });
    }
};
Window* window = nullptr;

void sliderPressToWrite(benchmark::State& state) {
    auto* slider = qobject_cast<PictureSlider*>(window->panel->control(control::kBrightnessSlider));
    const int step = slider->width() / PictureSlider::kPositions;
    int position = 1;
    for (auto _ : state) {
        position = position == 1 ? 3 : 1;
        // Returns once the transaction has been answered (the window waits in its own loop).
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(step * position + step / 2, 5));
    }
}
BENCHMARK(sliderPressToWrite)->Name("slider")->Unit(benchmark::kMicrosecond)->UseRealTime();

void previewTick(benchmark::State& state) {
    const int effect = static_cast<int>(state.range(0));
    auto* effects = qobject_cast<QComboBox*>(window->panel->control(control::kEffectList));
    effects->setCurrentIndex(
        window->harness.window->context().lighting.effectTable().effectListIndex(effect));
    for (auto _ : state) {
        window->panel->previewTick();
        QCoreApplication::processEvents();  // the repaint of the key buttons
    }
}
BENCHMARK(previewTick)->DenseRange(1, 18)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv, window, "bench_gui_lighting_panel");
}
